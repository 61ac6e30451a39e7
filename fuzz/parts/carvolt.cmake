# Carvolt's COM entry name and description rules.
if(TARGET vrdn_carvolt_core)
    vrdn_add_fuzz_harness(carvolt CarvoltHarness.cpp vrdn_carvolt_core)
endif()
