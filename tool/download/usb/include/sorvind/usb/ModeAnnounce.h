#pragma once
// The mode byte that TOOL_SetNextMode arms, sent before a USB download or
// read-back and echoed by the phone.

#include "sorvind_port.h"

namespace sorvind::usb {

// 0 when no mode byte is armed or the echo matched; the write's result, or
// 211 for a failed read or a wrong echo.
int AnnounceModeByte(ComPortRecord *record);

} // namespace sorvind::usb
