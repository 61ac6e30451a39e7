#pragma once
// The two words of a port setting the library reads.

#include "halvex/Port.h"

namespace kestrant {

inline unsigned SettingPortNumber(const Port::PortSetting &setting) {
    return static_cast<unsigned>(setting.portNumber);
}

inline int SettingPortKind(const Port::PortSetting &setting) { return setting.portKind; }

} // namespace kestrant

namespace kestrant {
// The number as given, before any conversion, for range checks.
inline long SettingPortNumberRaw(const Port::PortSetting &setting) {
    return static_cast<long>(setting.portNumber);
}
} // namespace kestrant
