#pragma once

#include <cstdint>

namespace kestrant {

// The boot-ROM pause of one port; pauses of all ports are serialised by the
// library-wide ROM pause lock, so two phones never pause at once.
void RomPause(unsigned port, uint32_t milliseconds);

} // namespace kestrant
