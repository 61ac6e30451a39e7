# The phone's side of the download tool code set over the USB virtual COM port.
list(APPEND PHONESIM_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/UsbCodePhone.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UsbCodePhoneDownload.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UsbCodePhoneReplies.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UsbCodePhoneService.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UsbCodeScenarios.cpp
)
# Its headers stay in its own folder.
if(NOT TARGET vrdn_phonesim_usbcode_headers)
    add_library(vrdn_phonesim_usbcode_headers INTERFACE)
    target_include_directories(vrdn_phonesim_usbcode_headers INTERFACE ${CMAKE_CURRENT_LIST_DIR}/include)
endif()
list(APPEND PHONESIM_LIBS vrdn_phonesim_usbcode_headers)

# phonesim-usbcode: the phone on a COM entry, for manual runs and other processes.
vrdn_add_program(phonesim_usbcode OUTPUT_NAME phonesim-usbcode SOURCES ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(phonesim_usbcode PRIVATE vrdn_phonesim)
