// Stand-ins for Carvolt: one that finds the phone on a fixed port, one that
// finds none, and one without the operation (FAKE_CARVOLT_ANSWER unset).

#if defined(FAKE_CARVOLT_ANSWER)
extern "C" __attribute__((visibility("default"))) int PortEnumeration(int *port) {
    *port = FAKE_CARVOLT_PORT;
    return FAKE_CARVOLT_ANSWER;
}
#else
extern "C" __attribute__((visibility("default"))) int SomethingElse() { return 0; }
#endif
