/*
 * Converts scalar fields between a record and a file image. CopyFieldReversed and
 * StoreFieldReversed reverse one field's bytes at the same offset in both buffers. ReadLittle and
 * WriteLittle move little-endian values of 1, 2 or 4 bytes after CheckField has checked the
 * bounds.
 */
#include "rfcal/ByteOrder.h"

#include <stdexcept>

namespace rfcal {
namespace {

void CheckField(std::size_t size, std::size_t offset, int width) {
    const bool knownWidth = width == 1 || width == 2 || width == 4;
    if (!knownWidth || offset + static_cast<std::size_t>(width) > size) {
        throw std::logic_error("field outside its record");
    }
}

} // namespace

void CopyFieldReversed(std::uint8_t *field, const std::uint8_t *structStart, const std::uint8_t *imageStart,
                       int width) {
    // Only the sign of the width is checked; both buffers must hold the whole field.
    if (width <= 0) {
        return;
    }
    const std::uint8_t *image = imageStart + (field - structStart);
    for (int i = 0; i < width; ++i) {
        // With width 2, image bytes 0x12 0x34 give field bytes 0x34 0x12.
        field[width - 1 - i] = image[i];
    }
}

void StoreFieldReversed(const std::uint8_t *field, const std::uint8_t *structStart, std::uint8_t *imageStart,
                        int width) {
    if (width <= 0) {
        return;
    }
    std::uint8_t *image = imageStart + (field - structStart);
    for (int i = 0; i < width; ++i) {
        image[i] = field[width - 1 - i];
    }
}

std::uint32_t ReadLittle(std::span<const std::uint8_t> bytes, std::size_t offset, int width) {
    CheckField(bytes.size(), offset, width);
    std::uint32_t value = 0;
    // The high byte goes in first: bytes 0x34 0x12 at width 2 give 0x1234.
    for (int i = width - 1; i >= 0; --i) {
        value = (value << 8) | bytes[offset + static_cast<std::size_t>(i)];
    }
    return value;
}

void WriteLittle(std::span<std::uint8_t> bytes, std::size_t offset, int width, std::uint32_t value) {
    CheckField(bytes.size(), offset, width);
    for (int i = 0; i < width; ++i) {
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

} // namespace rfcal
