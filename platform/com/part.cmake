# COM namespace and serial I/O over termios2.
if(NOT TARGET PkgConfig::VRDN_LIBUDEV)
    pkg_check_modules(VRDN_LIBUDEV REQUIRED IMPORTED_TARGET GLOBAL libudev)
endif()
list(APPEND VRDN_PLATFORM_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ComNamespace.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SerialIo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UdevHandle.cpp
)
list(APPEND VRDN_PLATFORM_LIBS PkgConfig::VRDN_LIBUDEV)
