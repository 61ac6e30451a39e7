#pragma once
#include "rfcal/LayoutView.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace rfcal {

// Reads the fields of a record by canonical name; an unknown name is a
// programming error (std::logic_error).
class FieldReader {
public:
    FieldReader(const LayoutView &view, std::span<const std::uint8_t> record);

    const LayoutView &View() const { return view_; }
    const Element &ElementOf(std::string_view name) const { return view_.Find(name); }
    // The stored bits, least significant byte first.
    std::uint32_t Raw(std::string_view name) const;
    // The value as the listing widens it.
    std::int32_t Value(std::string_view name) const;

private:
    const LayoutView &view_;
    std::span<const std::uint8_t> record_;
};

} // namespace rfcal
