# USB backend (libusb-1.0; the fake is in testing/platformfakes), WinUSB
# paths, the state folder of the mapping file.
if(NOT TARGET PkgConfig::VRDN_LIBUSB)
    pkg_check_modules(VRDN_LIBUSB REQUIRED IMPORTED_TARGET GLOBAL libusb-1.0)
endif()
list(APPEND VRDN_PLATFORM_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/UsbBackend.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LibusbBackend.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WinusbPath.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StateDir.cpp
)
list(APPEND VRDN_PLATFORM_LIBS PkgConfig::VRDN_LIBUSB)
