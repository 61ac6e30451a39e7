# The loader's parsers of outside input: the variants file of the image
# preparation, and the phone replies of the boot ROM, fastboot and the
# flash loader's device-record exchanges, and the numbers of a profile.
if(NOT TARGET kestrant)
    return()
endif()

# The exported paths link the library itself.
vrdn_add_fuzz_harness(variants VariantsHarness.cpp kestrant)
foreach(target fuzz_variants fuzz_variants_replay)
    if(TARGET ${target})
        target_compile_definitions(${target} PRIVATE
            VRDN_FUZZ_GPT_FILE="${CMAKE_CURRENT_SOURCE_DIR}/corpus/gpt/two-partitions.bin")
    endif()
endforeach()

# The protocol classes over a link are internal to the library: these
# harnesses link its own objects (compiled once, shared with the library) with
# the in-memory scripted link (loader/testing), whose phone replies are the
# fuzz input.
vrdn_add_fuzz_harness(bootrom_reply BootRomReplyHarness.cpp kestrant_internal)
vrdn_add_fuzz_harness(device_record_reply DeviceRecordReplyHarness.cpp kestrant_internal)
vrdn_add_fuzz_harness(fastboot_reply FastbootReplyHarness.cpp kestrant_internal)
vrdn_add_fuzz_harness(profile_number ProfileNumberHarness.cpp kestrant_internal)
