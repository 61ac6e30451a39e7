# The GPIB library of the instrument scan, loaded by soname.
list(APPEND VRDN_PLATFORM_SOURCES ${CMAKE_CURRENT_LIST_DIR}/GpibApi.cpp)
