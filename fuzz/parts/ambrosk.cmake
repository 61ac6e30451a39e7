# Ambrosk's kernel command-line partition parser.
if(TARGET console_ambrosk_core)
    vrdn_add_fuzz_harness(ambrosk AmbroskHarness.cpp console_ambrosk_core)
endif()
