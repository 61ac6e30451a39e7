#pragma once
// What the device manager needs of the registry beyond the exported calls.

#include <optional>
#include <string>

#include "halvex/Port.h"

class ILogger;

namespace halvex::detail {

// GetPort that never hands out a port somebody holds: when the registry has
// one for the number and kind, null with *held set.
Port *GetUnheldPort(const Port::PortSetting &setting, ILogger *logger, bool *held);
// The description of a serial list entry, copied under the serial-count lock.
std::optional<std::string> FriendlyNameCopy(int number);

} // namespace halvex::detail
