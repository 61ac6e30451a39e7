# The console programs' argument readers and the uploader's marker search.
if(TARGET console_quentar)
    vrdn_add_fuzz_harness(console ConsoleArgumentsHarness.cpp console_quentar)
endif()
