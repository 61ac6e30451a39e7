# Calmira: the calibration file read with every listing, and the command line.
if(NOT TARGET calmira_core)
    return()
endif()
vrdn_add_fuzz_harness(calmira_file CalmiraFileHarness.cpp calmira_core)
vrdn_add_fuzz_harness(calmira_command_line CalmiraCommandLineHarness.cpp calmira_core)
