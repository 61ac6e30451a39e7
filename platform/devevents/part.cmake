# Device arrival and removal: udev monitor + COM-folder watch, and the
# boot-device probe of COM phones (the fake is in testing/platformfakes).
if(NOT TARGET PkgConfig::VRDN_LIBUDEV)
    pkg_check_modules(VRDN_LIBUDEV REQUIRED IMPORTED_TARGET GLOBAL libudev)
endif()
list(APPEND VRDN_PLATFORM_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DeviceEventSource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UdevEventSource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ComFolderWatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BootDeviceProbe.cpp
)
list(APPEND VRDN_PLATFORM_LIBS PkgConfig::VRDN_LIBUDEV)
