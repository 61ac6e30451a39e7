# kestrant_testing (testing/CMakeLists.txt): the hooks the loader tests install.
list(APPEND KESTRANT_TEST_DIRS testing)
