#pragma once
// Hooks for tests only; production code never installs them.

#include <cstddef>
#include <functional>

#include "kestrant/Export.h"

namespace kestrant::testing {

// Called under the ROM pause lock when a boot-ROM pause of port begins
// (entering true) and ends (false). An empty function removes it.
using RomPauseObserver = std::function<void(unsigned port, bool entering)>;
KESTRANT_API void SetRomPauseObserver(RomPauseObserver observer);

// How many loaders the loader manager holds.
KESTRANT_API size_t LoaderCount();

} // namespace kestrant::testing
