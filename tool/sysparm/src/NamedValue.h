#pragma once
#include <cstdint>
#include <span>

namespace vrdn::sysparm {

struct NamedValue {
    const char *name;
    uint16_t value;
};

// The value of a name in a list (exact, case-sensitive, first match): 0, or
// 7 when the name is not in the list (value untouched).
int LookupNamedValue(uint16_t *value, const char *name, std::span<const NamedValue> list);

// The name of a value in a list, or nullptr.
const char *NameOfValue(uint16_t value, std::span<const NamedValue> list);

} // namespace vrdn::sysparm
