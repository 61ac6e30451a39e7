/*
 * Linear lookups in both directions over a name/value list; each returns the first match in list
 * order.
 */
#include "NamedValue.h"

#include <cstring>

#include "ParseStatus.h"

namespace vrdn::sysparm {

int LookupNamedValue(uint16_t *value, const char *name, std::span<const NamedValue> list) {
    for (const NamedValue &entry : list) {
        // A null name never matches, so it falls through to the unrecognized status.
        if (name != nullptr && std::strcmp(entry.name, name) == 0) {
            *value = entry.value;
            return TOKENSTATUS_GOOD;
        }
    }
    return TOKENSTATUS_UNRECOGNIZED_PARM;
}

const char *NameOfValue(uint16_t value, std::span<const NamedValue> list) {
    for (const NamedValue &entry : list) {
        if (entry.value == value) {
            return entry.name;
        }
    }
    return nullptr;
}

} // namespace vrdn::sysparm
