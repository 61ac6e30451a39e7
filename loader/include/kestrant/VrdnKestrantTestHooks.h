#pragma once
// Test-only hook of the flash-loader and fastboot loaders; production code
// never installs it.

#include <cstddef>
#include <functional>

#include "kestrant/Export.h"

namespace kestrant::testing {

// Asked before every transfer buffer the loaders allocate; true makes that
// allocation fail as if memory had run out. An empty function removes it.
using AllocationFailure = std::function<bool(size_t bytes)>;
KESTRANT_API void SetAllocationFailure(AllocationFailure failure);

} // namespace kestrant::testing
