// The three plain exports over the shared walk.
#include "carvolt.h"

#include "ComPortWalk.h"

using vrdn::carvolt::ComPortWalk;

extern "C" int PortEnumeration(int *portNumber) {
    const auto ports = ComPortWalk::Ports();
    if (!ports) {
        return 0;
    }
    for (const auto &port : *ports) {
        // Stored before the description is judged, so a walk without a match
        // leaves the last named port's number behind; callers ignore it.
        *portNumber = port.number;
        if (port.matches) {
            return 1;
        }
    }
    return 0;
}

extern "C" int PortEnumerationAll(int *portNumbers, int *count) {
    const auto ports = ComPortWalk::Ports();
    if (!ports) {
        return 0;
    }
    int stored = 0;
    for (const auto &port : *ports) {
        // The caller's array is only known to hold CARVOLT_MAX_PORTS.
        if (port.matches && stored < CARVOLT_MAX_PORTS) {
            portNumbers[stored++] = port.number;
        }
    }
    *count = stored;
    return stored > 0 ? 1 : 0;
}

extern "C" int PortEnumerationDetectByNumber(int portNumber) {
    const auto ports = ComPortWalk::Ports();
    if (!ports) {
        return 0;
    }
    for (const auto &port : *ports) {
        if (port.matches && port.number == portNumber) {
            return 1;
        }
    }
    return 0;
}
