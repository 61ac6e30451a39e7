#pragma once
// The older variant's port layer: an exclusive open with driver queues of
// 4096 bytes, and timed writes and reads whose units are one second each.

#include <cstdint>

#include "sorvind_port.h"

namespace legacy {

constexpr uint32_t kQueueSize = 4096;

// As the newer open; the queue sizes kept in the record are 4096.
int TOOL_OpenComPort(ComPortRecord *record);
int TOOL_CloseComPort(ComPortRecord *record);
// Limit units x one second without progress (0: the variant's default).
// Nothing is written for 0 bytes; a time-out prints
// "TOOL_WriteComPortWithTimeout timeout = %d!\n" and gives 212.
int TOOL_WriteComPortWithTimeout(ComPortRecord *record, const void *data, uint32_t count, uint8_t units);
// As the write, with "TOOL_ReadComPortWithTimeout timeout = %d!\n".
int TOOL_ReadComPortWithTimeout(ComPortRecord *record, void *buffer, uint32_t count, uint8_t units);

} // namespace legacy
