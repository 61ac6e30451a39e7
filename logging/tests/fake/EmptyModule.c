/* Stands in for a system library that lacks the message-queue functions. It
   is built without the C library so a symbol lookup through its handle cannot
   reach the real functions in a dependency. */
int ostrel_test_empty_module(void) { return 1; }
