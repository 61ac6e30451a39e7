#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace rfcal {

// Moves one field from a file image into a structure with its bytes reversed:
// image byte i (at the field's distance from the structure start) goes to
// field byte width - 1 - i. Any positive width is reversed as one block; a
// width of 0 or less copies nothing.
void CopyFieldReversed(std::uint8_t *field, const std::uint8_t *structStart, const std::uint8_t *imageStart,
                       int width);

// The mirror for writing: field byte width - 1 - i goes to image byte i.
void StoreFieldReversed(const std::uint8_t *field, const std::uint8_t *structStart, std::uint8_t *imageStart,
                        int width);

// Reads and writes a field of 1, 2 or 4 bytes held least significant byte
// first, as the records hold them; any other width or a field outside the
// bytes is a programming error (std::logic_error).
std::uint32_t ReadLittle(std::span<const std::uint8_t> bytes, std::size_t offset, int width);
void WriteLittle(std::span<std::uint8_t> bytes, std::size_t offset, int width, std::uint32_t value);

} // namespace rfcal
