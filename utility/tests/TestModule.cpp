// A module that exists for its version table.
extern "C" __attribute__((visibility("default"))) int brinmor_test_module() { return 1; }
