#pragma once
// Hooks for tests only (the kestrant_testing library of the test tree).

#include <cstddef>
#include <functional>

namespace kestrant::testing {

// Called under the ROM pause lock when a boot-ROM pause of port begins
// (entering true) and ends (false). An empty function removes it.
using RomPauseObserver = std::function<void(unsigned port, bool entering)>;
void SetRomPauseObserver(RomPauseObserver observer);

// How many loaders the loader manager holds.
size_t LoaderCount();

} // namespace kestrant::testing
