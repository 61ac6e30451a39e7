#pragma once
#include "rfcal/FieldName.h"
#include "rfcal/FieldType.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace rfcal {

struct StructDecl;

// One row of a record table: a scalar, an array of up to two dimensions, a
// numbered run of separately named scalars ("%d" in the name), or a nested
// record (optionally an array of them). Offsets are never written down: they
// follow from the rows before.
struct FieldDecl {
    FieldName name;
    FieldType type = FieldType::Uint8;
    int dim0 = 0; // 0: not an array
    int dim1 = 0; // 0: one dimension
    int runCount = 0;
    int runFirst = 1;
    const StructDecl *record = nullptr;
    // Tested instead of the pointer: the sanitizers make a comparison with
    // nullptr non-constant.
    bool nested = false;
};

struct StructDecl {
    std::string_view typeName;
    std::span<const FieldDecl> fields;
};

// Short type names for the record tables.
namespace types {
inline constexpr FieldType I8 = FieldType::Int8;
inline constexpr FieldType U8 = FieldType::Uint8;
inline constexpr FieldType I16 = FieldType::Int16;
inline constexpr FieldType U16 = FieldType::Uint16;
inline constexpr FieldType I32 = FieldType::Int32;
} // namespace types

constexpr FieldDecl Field(FieldName name, FieldType type) { return FieldDecl{name, type}; }

constexpr FieldDecl Array(FieldName name, FieldType type, int dim0, int dim1 = 0) {
    return FieldDecl{name, type, dim0, dim1};
}

// Fields named pattern with "%d" replaced by first, first + 1, ...
constexpr FieldDecl Run(FieldName pattern, FieldType type, int count, int first = 1) {
    return FieldDecl{pattern, type, 0, 0, count, first};
}

constexpr FieldDecl Member(FieldName name, const StructDecl &record, int count = 0) {
    return FieldDecl{name, FieldType::Uint8, count, 0, 0, 1, &record, true};
}

// How many times a row repeats its type or record.
constexpr int CopiesOf(const FieldDecl &field) {
    if (field.runCount > 0) {
        return field.runCount;
    }
    const int outer = field.dim0 > 0 ? field.dim0 : 1;
    const int inner = field.dim1 > 0 ? field.dim1 : 1;
    return outer * inner;
}

template <std::size_t... N> constexpr auto Concat(const std::array<FieldDecl, N> &...parts) {
    std::array<FieldDecl, (N + ...)> out{};
    std::size_t at = 0;
    ((std::copy(parts.begin(), parts.end(), out.begin() + static_cast<std::ptrdiff_t>(at)), at += N), ...);
    return out;
}

// Totals of a layout, for the checks every record declaration carries.
struct LayoutTotals {
    std::size_t bytes = 0;
    std::size_t elements = 0;
    std::size_t ones = 0;
    std::size_t twos = 0;
    std::size_t fours = 0;
    bool aligned = true; // every element at a multiple of its width
};

constexpr void Accumulate(const StructDecl &record, LayoutTotals &totals) {
    for (const FieldDecl &field : record.fields) {
        for (int copy = 0; copy < CopiesOf(field); ++copy) {
            if (field.nested) {
                Accumulate(*field.record, totals);
                continue;
            }
            const auto width = static_cast<std::size_t>(WidthOf(field.type));
            if (totals.bytes % width != 0) {
                totals.aligned = false;
            }
            totals.bytes += width;
            ++totals.elements;
            (width == 1 ? totals.ones : width == 2 ? totals.twos : totals.fours) += 1;
        }
    }
}

constexpr LayoutTotals Measure(const StructDecl &record) {
    LayoutTotals totals;
    Accumulate(record, totals);
    return totals;
}

constexpr std::size_t SizeOf(const StructDecl &record) { return Measure(record).bytes; }

// Offset of a direct member; the size of the record when there is none.
constexpr std::size_t OffsetOf(const StructDecl &record, std::string_view member) {
    LayoutTotals totals;
    for (const FieldDecl &field : record.fields) {
        if (field.name.View() == member) {
            return totals.bytes;
        }
        const StructDecl one{"", std::span<const FieldDecl>(&field, 1)};
        Accumulate(one, totals);
    }
    return totals.bytes;
}

} // namespace rfcal
