# The boot ROM's side of both versions of the boot-ROM download.
list(APPEND PHONESIM_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/BootRomMemory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BootRomV1Phone.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BootRomV1Serial.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BootRomV2Phone.cpp
)

# phonesim-bootrom: a phone in boot ROM on a COM entry, for manual runs.
vrdn_add_program(phonesim_bootrom OUTPUT_NAME phonesim-bootrom SOURCES ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(phonesim_bootrom PRIVATE vrdn_phonesim)
