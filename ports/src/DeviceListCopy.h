#pragma once
// How the exported list calls hand out a device list: the outcome of the
// search, then every entry, logged with the list's own texts.

#include <functional>

#include "halvex/Port.h"

class ILogger;

namespace halvex::detail {

class DeviceListCopy {
public:
    struct Texts {
        const char *prefix;   // before every line
        const char *failed;   // ERROR, the search failed
        const char *none;     // nothing found
        const char *tooSmall; // ERROR, the caller's list is too short
        const char *count[2]; // around the number found
        int severity;         // of none, the count and each "index: description"
    };
    // Copies at most room entries under the owner's lock: how many.
    using Fill = std::function<int(Port::DevInfo *out, int room)>;

    // found: what the search gave (-1 failed). True when the list went out.
    static bool Run(const Texts &texts, ILogger *logger, int found, Port::DevInfo *out, int capacity,
                    int *count, const Fill &fill);
};

} // namespace halvex::detail
