# The port library's WinUSB mapping file. The mapping is internal to the
# library, so its source (and the log line it writes through) is built in.
if(NOT TARGET halvex)
    return()
endif()
vrdn_add_fuzz_harness(winusb_mapping WinusbMappingHarness.cpp halvex)
foreach(target fuzz_winusb_mapping fuzz_winusb_mapping_replay)
    if(TARGET ${target})
        target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/ports/src/WinusbMapping.cpp
            ${PROJECT_SOURCE_DIR}/ports/src/LogLine.cpp)
        target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/ports/src)
    endif()
endforeach()
