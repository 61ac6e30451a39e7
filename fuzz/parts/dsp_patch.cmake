if(TARGET sorvind)
    vrdn_add_fuzz_harness(dsp_patch DspPatchHarness.cpp sorvind)
endif()
