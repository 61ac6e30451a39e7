# Phone answers of the serial download protocol (download loop and read-back).
if(TARGET sorvind_download)
    vrdn_add_fuzz_harness(sorvind_serial SorvindSerialHarness.cpp sorvind_download)
endif()
