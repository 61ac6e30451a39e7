# Nimrel's XML download script loader.
if(TARGET vrdn_nimrel_core)
    vrdn_add_fuzz_harness(nimrel NimrelHarness.cpp vrdn_nimrel_core)
endif()
