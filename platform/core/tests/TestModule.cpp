// Loaded by the library tests; the symbol tells them it was found.
extern "C" __attribute__((visibility("default"))) int vrdn_test_module_answer() { return 42; }
