/*
 * Reads named fields from a record through a LayoutView. Raw returns a field's little-endian bits
 * unchanged, and Value sign-extends narrow signed fields through WidenedValue.
 */
#include "rfcal/FieldReader.h"

#include "rfcal/ByteOrder.h"
#include "rfcal/RecordImage.h"

#include <stdexcept>

namespace rfcal {

FieldReader::FieldReader(const LayoutView &view, std::span<const std::uint8_t> record)
    : view_(view), record_(record) {
    // Checking the size once lets every later lookup rely on the offsets that the layout gives.
    if (record_.size() < view_.RecordSize()) {
        throw std::logic_error("record smaller than its layout");
    }
}

std::uint32_t FieldReader::Raw(std::string_view name) const {
    const Element &element = view_.Find(name);
    return ReadLittle(record_, element.offset, element.width);
}

std::int32_t FieldReader::Value(std::string_view name) const {
    return WidenedValue(view_.Find(name), record_);
}

} // namespace rfcal
