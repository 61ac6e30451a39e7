# The platform layer's readers: the COM folder's description files and port
# names, and the ini reader (with Brinmor's and the logging library's reads
# over it; the line-break settings are internal to the logging library, so
# their source is built in).
if(NOT TARGET vrdn_platform)
    return()
endif()
vrdn_add_fuzz_harness(com_description ComDescriptionHarness.cpp vrdn_platform)
if(TARGET brinmor)
    vrdn_add_fuzz_harness(ini IniHarness.cpp brinmor vrdn_platform)
    foreach(target fuzz_ini fuzz_ini_replay)
        if(TARGET ${target})
            target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/logging/src/LineBreakSettings.cpp)
            target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/logging/src)
        endif()
    endforeach()
endif()
