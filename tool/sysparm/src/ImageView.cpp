/*
 * Implements the checked image view: every typed put and get goes through Store or Load. Those
 * first ask Fits whether the whole access lies inside the view, and otherwise return false or
 * nullopt without touching a byte. Values are written and read little-endian, one byte at a time,
 * so no access depends on alignment. The typed accessors only narrow or widen the 32-bit value and
 * pass it through the byte-order hooks.
 */
#include "ImageView.h"

#include <algorithm>

namespace vrdn::sysparm {

// The area must reach the image's start plus its size; the subspan is taken once here, and every
// later offset is relative to the view.
ImageView::ImageView(std::span<uint8_t> area, ImageKind kind)
    : bytes_(area.subspan(ImageStart(kind), ImageSize(kind))), kind_(kind) {}

bool ImageView::Fits(std::size_t offset, std::size_t width) const {
    // Two comparisons keep offset + width from wrapping: in the independent view of 72240 bytes,
    // offset 72240 with width 0 fits, while offset 72239 with width 2 does not.
    return offset <= bytes_.size() && width <= bytes_.size() - offset;
}

void ImageView::StoreLe(std::size_t offset, uint32_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
        // Byte i takes bits 8i to 8i+7, e.g. 0x1234 with width 2 stores 0x34 and then 0x12.
        bytes_[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint32_t ImageView::LoadLe(std::size_t offset, std::size_t width) const {
    uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value |= static_cast<uint32_t>(bytes_[offset + i]) << (8 * i);
    }
    return value;
}

bool ImageView::Store(std::size_t offset, uint32_t value, std::size_t width) {
    if (!Fits(offset, width)) {
        return false;
    }
    StoreLe(offset, value, width);
    return true;
}

std::optional<uint32_t> ImageView::Load(std::size_t offset, std::size_t width) const {
    if (!Fits(offset, width)) {
        return std::nullopt;
    }
    return LoadLe(offset, width);
}

bool ImageView::PutU8(std::size_t offset, uint8_t value) { return Store(offset, value, 1); }
bool ImageView::PutU16(std::size_t offset, uint16_t value) { return Store(offset, ToImageU16(value), 2); }
bool ImageView::PutS16(std::size_t offset, int16_t value) {
    return Store(offset, static_cast<uint16_t>(ToImageS16(value)), 2);
}
bool ImageView::PutU32(std::size_t offset, uint32_t value) { return Store(offset, ToImageU32(value), 4); }
bool ImageView::PutS32(std::size_t offset, int32_t value) {
    return Store(offset, static_cast<uint32_t>(ToImageS32(value)), 4);
}

bool ImageView::PutBytes(std::size_t offset, std::span<const uint8_t> bytes) {
    if (!Fits(offset, bytes.size())) {
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
    return true;
}

std::optional<uint8_t> ImageView::GetU8(std::size_t offset) const {
    const auto v = Load(offset, 1);
    return v ? std::optional<uint8_t>(static_cast<uint8_t>(*v)) : std::nullopt;
}

std::optional<uint16_t> ImageView::GetU16(std::size_t offset) const {
    const auto v = Load(offset, 2);
    return v ? std::optional<uint16_t>(ToImageU16(static_cast<uint16_t>(*v))) : std::nullopt;
}

std::optional<int16_t> ImageView::GetS16(std::size_t offset) const {
    const auto v = Load(offset, 2);
    return v ? std::optional<int16_t>(ToImageS16(static_cast<int16_t>(*v))) : std::nullopt;
}

std::optional<uint32_t> ImageView::GetU32(std::size_t offset) const {
    const auto v = Load(offset, 4);
    return v ? std::optional<uint32_t>(ToImageU32(*v)) : std::nullopt;
}

std::optional<int32_t> ImageView::GetS32(std::size_t offset) const {
    const auto v = Load(offset, 4);
    return v ? std::optional<int32_t>(ToImageS32(static_cast<int32_t>(*v))) : std::nullopt;
}

} // namespace vrdn::sysparm
