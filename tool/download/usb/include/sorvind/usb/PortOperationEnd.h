#pragma once
// The end of an operation that opened the port itself and can be cancelled:
// the USB transfer flag goes down, a failure is told and closes the port
// (a success may keep it open), the file is closed, and a cancel request
// turns the result into 220.

#include <cstdio>

#include "sorvind_port.h"

namespace sorvind::usb {

int EndPortOperation(ComPortRecord *record, FILE *file, int result, bool keepPortOpen);

} // namespace sorvind::usb
