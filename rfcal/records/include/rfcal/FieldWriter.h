#pragma once
#include "rfcal/FieldReader.h"
#include "rfcal/LayoutView.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace rfcal {

// Writes the fields of a record by canonical name, for the conversions and
// the zeroing. Unknown names and copies between fields of different widths
// are programming errors (std::logic_error).
class FieldWriter {
public:
    FieldWriter(const LayoutView &view, std::span<std::uint8_t> record);

    // Stores the low width bytes of value.
    void Set(std::string_view name, std::int32_t value);
    // Copies the stored bytes of a source field of the same width.
    void Copy(std::string_view name, const FieldReader &source, std::string_view sourceName);
    // Sets a field and every element of it to 0.
    void ZeroAll(std::string_view field);

private:
    const LayoutView &view_;
    std::span<std::uint8_t> record_;
};

} // namespace rfcal
