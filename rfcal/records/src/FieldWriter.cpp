/*
 * Writes named fields of a record through a LayoutView. Writes either set a value, copy raw bits
 * from a FieldReader field, or clear every element of a field.
 */
#include "rfcal/FieldWriter.h"

#include "rfcal/ByteOrder.h"
#include "rfcal/RecordImage.h"

#include <stdexcept>
#include <string>

namespace rfcal {

FieldWriter::FieldWriter(const LayoutView &view, std::span<std::uint8_t> record)
    : view_(view), record_(record) {
    if (record_.size() < view_.RecordSize()) {
        throw std::logic_error("record smaller than its layout");
    }
}

void FieldWriter::Set(std::string_view name, std::int32_t value) {
    StoreLowBytes(view_.Find(name), record_, value);
}

// Copies raw bytes with no sign handling. The width check stops a narrow signed value from being
// silently widened or cut. Both lookups throw before any byte is written.
void FieldWriter::Copy(std::string_view name, const FieldReader &source, std::string_view sourceName) {
    const Element &target = view_.Find(name);
    if (source.ElementOf(sourceName).width != target.width) {
        throw std::logic_error("copy between fields of different widths: " + std::string(sourceName) +
                               " -> " + std::string(name));
    }
    WriteLittle(record_, target.offset, target.width, source.Raw(sourceName));
}

// Clears a scalar, or each element whose name is the field name followed by "["; ElementsOf throws
// if nothing matches.
void FieldWriter::ZeroAll(std::string_view field) {
    for (const Element *element : view_.ElementsOf(field)) {
        WriteLittle(record_, element->offset, element->width, 0);
    }
}

} // namespace rfcal
