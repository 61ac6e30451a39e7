#pragma once
// The speed change on an open port: 0x90, the phone's 0x91, the wanted code,
// the phone's 0x92; then the record holds the code and the PC side follows.

#include <cstdint>

#include "sorvind_port.h"

namespace sorvind {

// 0, 211 for an answer out of step, or the failing write's or read's result.
int NegotiateSpeed(ComPortRecord *record, uint8_t wanted);

} // namespace sorvind
