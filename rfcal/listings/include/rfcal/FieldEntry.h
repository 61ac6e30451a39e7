#pragma once
#include <cstdint>
#include <string>
#include <utility>

namespace rfcal {

// One row of the field list: the display name as the listing built it, the
// value widened to 32 bits (or, after an edit, the parsed integer uncut) and
// the width of the record field in bytes.
struct FieldEntry {
    FieldEntry(std::string entryName, std::int32_t entryValue, int entryWidth)
        : name(std::move(entryName)), value(entryValue), width(entryWidth) {}

    std::string name;
    std::int32_t value;
    int width;
};

} // namespace rfcal
