#pragma once
// The port record a program fills from its arguments, and the result line
// every program that runs a download operation prints.

#include <cstddef>
#include <cstdint>

#include "sorvind_port.h"

namespace vrdn::console {

// Zero-filled, with at most nameLimit characters of port and the code of
// the speed text (0 when the text is none of the table's).
ComPortRecord MakePortRecord(const char *port, size_t nameLimit, const char *speed);
// What a program prints for a port name of 16 characters or more and for a
// speed text without a code.
struct PortRule {
    const char *tooLong = "Invalid comPortName\n";
    const char *badSpeed = "Invalid baud rate\n";
};
// The record of a port name that fits (below 16 characters) and a speed
// with a code; false after printing the rule's text.
bool ReadPortAndSpeed(const char *port, const char *speed, ComPortRecord &record, const PortRule &rule = {});
// Prints the result's text as "%s\n" and gives the exit code (0 only for 0).
int FinishWithResultText(int result);

} // namespace vrdn::console
