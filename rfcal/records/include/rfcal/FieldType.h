#pragma once
#include <cstdint>

namespace rfcal {

// The types under which a calibration field is listed; a 4-byte field is
// always shown as a signed number, so there is no unsigned 4-byte type.
enum class FieldType : std::uint8_t { Int8, Uint8, Int16, Uint16, Int32 };

constexpr int WidthOf(FieldType type) {
    switch (type) {
    case FieldType::Int8:
    case FieldType::Uint8:
        return 1;
    case FieldType::Int16:
    case FieldType::Uint16:
        return 2;
    case FieldType::Int32:
        return 4;
    }
    return 0;
}

constexpr bool IsSigned(FieldType type) {
    return type == FieldType::Int8 || type == FieldType::Int16 || type == FieldType::Int32;
}

} // namespace rfcal
