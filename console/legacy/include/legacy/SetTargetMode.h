#pragma once

#include <cstdint>

#include "sorvind_port.h"

namespace legacy {

constexpr uint8_t kUsbDownloadMode = 'u';
constexpr uint8_t kCalibrationMode = 'c';

// The older mode setter: opens the port, sends the mode byte and expects it
// echoed. 0 on the echo; the open's, write's or read's result; 211 for a
// wrong echo. The port is closed on every path.
int SetTargetMode(ComPortRecord *record, uint8_t mode);

} // namespace legacy
