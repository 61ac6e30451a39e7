#pragma once
// Test-only hook of the flash-loader and fastboot loaders (the kestrant_testing
// library of the test tree).

#include <cstddef>
#include <functional>

namespace kestrant::testing {

// Asked before every transfer buffer the loaders allocate; true makes that
// allocation fail as if memory had run out. An empty function removes it.
using AllocationFailure = std::function<bool(size_t bytes)>;
void SetAllocationFailure(AllocationFailure failure);

} // namespace kestrant::testing
