#pragma once
#include "rfcal/LayoutView.h"

#include <cstdint>
#include <span>
#include <vector>

namespace rfcal {

// Fills the record bytes that a view's file carries from a file image: with
// littleEndian a plain copy of each segment, else one CopyFieldReversed per
// element. The image must hold at least view.FileSize() bytes.
void LoadRecord(const LayoutView &view, std::span<std::uint8_t> record, std::span<const std::uint8_t> image,
                bool littleEndian);

// The file image of a view's record bytes: a copy with littleEndian, else one
// StoreFieldReversed per element.
std::vector<std::uint8_t> BuildFileImage(const LayoutView &view, std::span<const std::uint8_t> record,
                                         bool littleEndian);

// An element's value as the listing shows it: signed types sign-extended,
// unsigned ones zero-extended, 4-byte fields bit for bit.
std::int32_t WidenedValue(const Element &element, std::span<const std::uint8_t> record);

// Stores the low width bytes of value into the element.
void StoreLowBytes(const Element &element, std::span<std::uint8_t> record, std::int32_t value);

} // namespace rfcal
