#pragma once
// Hooks for tests only; production code never installs them.

#include <functional>

#include "kestrant/Export.h"

namespace kestrant::testing {

// Called under the ROM pause lock when a boot-ROM pause of port begins
// (entering true) and ends (false). An empty function removes it.
using RomPauseObserver = std::function<void(unsigned port, bool entering)>;
KESTRANT_API void SetRomPauseObserver(RomPauseObserver observer);

} // namespace kestrant::testing
