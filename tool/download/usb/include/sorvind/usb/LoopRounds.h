#pragma once
// The rounds of a USB loop-back: the block goes out and as many bytes come
// back into the same buffer, count times. What comes back is not compared.

#include <cstdint>

#include "sorvind_port.h"

namespace sorvind::usb {

// A size of 0 ends at once with 0. printCount: "count = %d\n" with the rounds still to go before each.
int RunLoopRounds(ComPortRecord *record, uint8_t *buffer, uint32_t size, int count, TOOL_ProgressCb progress,
                  bool printCount);

} // namespace sorvind::usb
