/*
 * Moves bytes between an in-memory record and a file image using a layout's segments.
 * Little-endian images are copied segment by segment. Other images are handled element by element,
 * reversing each field's bytes at the same distance from its segment's start. WidenedValue and
 * StoreLowBytes convert between a field and a 32-bit value.
 */
#include "rfcal/RecordImage.h"

#include "rfcal/ByteOrder.h"

#include <algorithm>
#include <stdexcept>

namespace rfcal {
namespace {

// Both buffers must cover the layout, or every offset used below could run past the end.
void CheckSizes(const LayoutView &view, std::size_t recordSize, std::size_t imageSize) {
    if (recordSize < view.RecordSize() || imageSize < view.FileSize()) {
        throw std::logic_error("record or file image smaller than its layout");
    }
}

} // namespace

void LoadRecord(const LayoutView &view, std::span<std::uint8_t> record, std::span<const std::uint8_t> image,
                bool littleEndian) {
    CheckSizes(view, record.size(), image.size());
    // Little-endian images need no per-field work, so each segment is copied whole.
    if (littleEndian) {
        for (const Segment &segment : view.Segments()) {
            std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(segment.fileOffset), segment.length,
                        record.begin() + static_cast<std::ptrdiff_t>(segment.recordOffset));
        }
        return;
    }
    // Each element is reversed individually, so the byte order within each field changes but the
    // fields stay in place.
    for (const Element &element : view.Elements()) {
        const Segment &segment = view.Segments()[element.segment];
        CopyFieldReversed(record.data() + element.offset, record.data() + segment.recordOffset,
                          image.data() + segment.fileOffset, element.width);
    }
}

std::vector<std::uint8_t> BuildFileImage(const LayoutView &view, std::span<const std::uint8_t> record,
                                         bool littleEndian) {
    // The image is sized to the layout, so CheckSizes only guards the record here.
    std::vector<std::uint8_t> image(view.FileSize());
    CheckSizes(view, record.size(), image.size());
    if (littleEndian) {
        for (const Segment &segment : view.Segments()) {
            std::copy_n(record.begin() + static_cast<std::ptrdiff_t>(segment.recordOffset), segment.length,
                        image.begin() + static_cast<std::ptrdiff_t>(segment.fileOffset));
        }
        return image;
    }
    for (const Element &element : view.Elements()) {
        const Segment &segment = view.Segments()[element.segment];
        StoreFieldReversed(record.data() + element.offset, record.data() + segment.recordOffset,
                           image.data() + segment.fileOffset, element.width);
    }
    return image;
}

// For a 1-byte field holding 0xFF, a signed element gives -1 and an unsigned one gives 255.
// Four-byte fields reinterpret their bits.
std::int32_t WidenedValue(const Element &element, std::span<const std::uint8_t> record) {
    const std::uint32_t raw = ReadLittle(record, element.offset, element.width);
    switch (element.width) {
    case 1:
        return element.isSigned ? static_cast<std::int8_t>(raw) : static_cast<std::int32_t>(raw);
    case 2:
        return element.isSigned ? static_cast<std::int16_t>(raw) : static_cast<std::int32_t>(raw);
    default:
        return static_cast<std::int32_t>(raw);
    }
}

// Stores only the low width bytes, so -1 written to a 2-byte field becomes FF FF.
void StoreLowBytes(const Element &element, std::span<std::uint8_t> record, std::int32_t value) {
    WriteLittle(record, element.offset, element.width, static_cast<std::uint32_t>(value));
}

} // namespace rfcal
