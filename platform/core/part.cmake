# Core stand-ins: ini files, program paths and time, libraries loaded at run
# time, outside programs and the debug sink.
list(APPEND VRDN_PLATFORM_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/src/Clock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/Debug.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/DynamicLibrary.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/FileText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/IniRead.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/IniWrite.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/Instances.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/Process.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/Program.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/Utf8.cpp
)
list(APPEND VRDN_PLATFORM_LIBS ${CMAKE_DL_LIBS})
