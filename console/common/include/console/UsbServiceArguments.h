#pragma once
// The two arguments of the erase and reset programs, port and baud rate,
// with their banner and usage.

#include "sorvind_port.h"

namespace vrdn::console {

struct ServiceProgram {
    const char *title; // the banner's title
    const char *usage; // "\nUsage:  <Name> port buadrate\n"
};

// At least two arguments (else banner and usage), a port name below 16
// characters and a known speed; false after printing why.
bool ReadServiceArguments(int argc, char **argv, const ServiceProgram &program, ComPortRecord &record);

} // namespace vrdn::console
