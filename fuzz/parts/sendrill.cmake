# Sendrill's time-out argument.
if(TARGET vrdn_sendrill_core)
    vrdn_add_fuzz_harness(sendrill_timeout SendrillTimeoutHarness.cpp vrdn_sendrill_core)
endif()
