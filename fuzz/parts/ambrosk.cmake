# Ambrosk's kernel command-line partition parser and its text script reader.
if(TARGET console_ambrosk_core)
    vrdn_add_fuzz_harness(ambrosk AmbroskHarness.cpp console_ambrosk_core)
    vrdn_add_fuzz_harness(ambrosk_script AmbroskScriptHarness.cpp console_ambrosk_core)
endif()
