# The loader's parsers of outside input: the variants file of the image
# preparation, and the phone replies of the boot ROM, fastboot and the
# flash loader's device-record exchanges.
if(NOT TARGET kestrant)
    return()
endif()

# The exported paths link the library itself.
vrdn_add_fuzz_harness(variants VariantsHarness.cpp kestrant)
vrdn_add_fuzz_harness(fastboot_reply FastbootReplyHarness.cpp kestrant)
foreach(target fuzz_variants fuzz_variants_replay)
    if(TARGET ${target})
        target_compile_definitions(${target} PRIVATE
            VRDN_FUZZ_GPT_FILE="${CMAKE_CURRENT_SOURCE_DIR}/corpus/gpt/two-partitions.bin")
    endif()
endforeach()

# The protocol classes over a link are internal to the library, so these
# harnesses take the library's own sources once more, built here as a
# static library (the same code, not a copy of it), and a link whose
# phone replies are the fuzz input.
get_target_property(vrdn_fuzz_kestrant_all kestrant SOURCES)
set(vrdn_fuzz_kestrant_sources)
foreach(source IN LISTS vrdn_fuzz_kestrant_all)
    if(source MATCHES "^${PROJECT_SOURCE_DIR}/loader/.*\\.cpp$")
        list(APPEND vrdn_fuzz_kestrant_sources ${source})
    endif()
endforeach()
add_library(vrdn_fuzz_kestrant STATIC ${vrdn_fuzz_kestrant_sources} support/ReplyLink.cpp)
vrdn_target_defaults(vrdn_fuzz_kestrant)
target_include_directories(vrdn_fuzz_kestrant PUBLIC $<TARGET_PROPERTY:kestrant,INCLUDE_DIRECTORIES>
    ${CMAKE_CURRENT_SOURCE_DIR}/support)
target_link_libraries(vrdn_fuzz_kestrant PUBLIC ostrel halvex pellorin vrdn_platform vrdn_formats Threads::Threads)

vrdn_add_fuzz_harness(bootrom_reply BootRomReplyHarness.cpp vrdn_fuzz_kestrant)
vrdn_add_fuzz_harness(device_record_reply DeviceRecordReplyHarness.cpp vrdn_fuzz_kestrant)
