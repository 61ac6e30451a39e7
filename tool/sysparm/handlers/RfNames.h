#pragma once
#include <cstring>
#include <span>

#include "NamedValue.h"

namespace vrdn::sysparm {

// Name lists of the RF keyword families, searched with LookupNamedValue.
inline constexpr NamedValue kBandNames[] = {{"GSM", 0}, {"DCS", 1}, {"GSM850", 2}, {"PCS", 3}};
inline constexpr NamedValue kModulationNames[] = {{"GMSK", 0}, {"8PSK", 1}};
inline constexpr NamedValue kBiasNames[] = {{"LO_BIAS", 0}, {"HI_BIAS", 1}};
inline constexpr int kBands = 4;
inline constexpr int kModulations = 2;
inline constexpr int kPowerLevels = 19;
inline constexpr int kAudioModes = 18;

// The band list of the RF keywords.
inline int LookupBandName(uint16_t *value, const char *name) {
    return LookupNamedValue(value, name, kBandNames);
}

// The name of a value, or an empty text when the list has none.
inline const char *NameOr(uint16_t value, std::span<const NamedValue> names, const char *fallback = "") {
    const char *name = NameOfValue(value, names);
    return name != nullptr ? name : fallback;
}

// The data row of a keyword in a table of rows that carry its name.
template <typename Row> const Row *RowFor(std::span<const Row> rows, const char *keyword) {
    for (const Row &row : rows) {
        if (std::strcmp(row.name, keyword) == 0) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace vrdn::sysparm
