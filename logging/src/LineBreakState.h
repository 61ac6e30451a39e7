#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "LineBreakSettings.h"

namespace ostrel {

// The settings records are cleaned with, published without a lock on the
// logging path: each change is a new immutable snapshot, and old ones stay
// until the library unloads, so a record may still be reading one.
class LineBreakState {
public:
    static const LineBreakSettings &Current();
    // Re-reads [Logging]; callers serialise (the registry lock).
    static void Reload();
};

} // namespace ostrel
