/*
 * Builds the keyword table at compile time from the rows in SysparmKeywordRows.inc. Handler rows
 * (H) and fixed-format rows (K) carry their own usage, count, format and bounds. Direct rows (D)
 * carry only a name, an id and a repeat flag, and BuildTable takes everything else, including the
 * image and byte offset, from the field of the same name in the independent or dependent
 * placements. A set of static_asserts then checks the finished table: unique names, fixed row
 * counts per format and usage, fields inside their image and aligned, and independent bytes
 * covered exactly once. The constant result is copied into the exported SysparmKeywordTable.
 */
#include "SysparmKeywordTable.h"

#include <algorithm>
#include <string_view>

#include "FieldMap.h"

namespace vrdn::sysparm {

namespace {

// One row as written below: direct rows name only id and repeat flag, the
// rest comes from their field in the field map.
struct RowSource {
    const char *name;
    int32_t id;
    int32_t usage;
    // Nonzero when the keyword may repeat; the static_asserts require exactly 146 such rows.
    uint8_t multiple;
    // The number of values; K rows put kAny here.
    uint8_t count;
    int32_t format;
    // HandlerId::None for D and K rows; only H rows name a handler.
    HandlerId handler;
    int32_t lower;
    int32_t upper;
    // True only for D rows. BuildTable then ignores the usage, count, format and bounds given
    // here.
    bool direct;
};

// Count stored by K rows, which name no fixed number of values.
constexpr uint8_t kAny = 255;

// The usage, count and format here are placeholders that BuildTable overwrites with the field
// map's values.
constexpr RowSource D(const char *name, int32_t id, uint8_t multiple) {
    return {name, id, USAGE_REQUIRED, multiple, 1, FORMAT_U16, HandlerId::None, 0, 0, true};
}

// Handler rows get FORMAT_HANDLER, and their bounds default to 0 unless the row gives them.
constexpr RowSource H(const char *name, int32_t id, int32_t usage, uint8_t multiple, uint8_t count,
                    HandlerId handler, int32_t lower = 0, int32_t upper = 0) {
    return {name, id, usage, multiple, count, FORMAT_HANDLER, handler, lower, upper, false};
}

// Takes its format from the row but has no handler and zero bounds.
constexpr RowSource K(const char *name, int32_t id, int32_t usage, uint8_t multiple, int32_t format) {
    return {name, id, usage, multiple, kAny, format, HandlerId::None, 0, 0, false};
}

// clang-format off
constexpr RowSource kRows[] = {
#include "SysparmKeywordRows.inc"
};
// clang-format on

constexpr auto kIndependentFields =
    PlaceFields<CountFields(kIndependentFieldRuns)>(kIndependentFieldRuns, ImageKind::Independent);
// A direct row's name is looked up in the independent placements first, then in these dependent
// ones.
constexpr auto kDependentFields =
    PlaceFields<CountFields(kDependentFieldRuns)>(kDependentFieldRuns, ImageKind::Dependent);

// Character-by-character equality usable in constant evaluation. The loop stops at a's end or at
// the first difference, and the names match only if both stop on the same character: "AB" against
// "ABC" ends with '\0' against 'C', so false.
constexpr bool SameName(const char *a, const char *b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Linear search that returns the first placement with the name, or nullptr.
template <std::size_t N>
constexpr const FieldPlacement *FindField(const std::array<FieldPlacement, N> &fields, const char *name) {
    for (const FieldPlacement &f : fields) {
        if (SameName(f.name, name)) {
            return &f;
        }
    }
    return nullptr;
}

// consteval, so the throw below stops the build instead of happening at run time.
consteval std::array<KeywordEntry, kKeywordRows> BuildTable() {
    static_assert(std::size(kRows) == kKeywordRows, "the table has 1132 rows");
    std::array<KeywordEntry, kKeywordRows> table{};
    for (std::size_t i = 0; i < kKeywordRows; ++i) {
        const RowSource &source = kRows[i];
        KeywordEntry &row = table[i];
        row.name = source.name;
        row.keywordId = source.id;
        row.multiple = source.multiple;
        // Non-direct rows keep their own values, and their target holds the handler id.
        if (!source.direct) {
            row.usage = source.usage;
            row.paramCount = source.count;
            row.format = source.format;
            row.lowerBound = source.lower;
            row.upperBound = source.upper;
            row.target.handler = source.handler;
            continue;
        }
        // A name placed in both images resolves to its independent field.
        const FieldPlacement *field = FindField(kIndependentFields, source.name);
        if (field == nullptr) {
            field = FindField(kDependentFields, source.name);
        }
        if (field == nullptr) {
            // Throwing during constant evaluation makes kTable's initializer ill-formed, so a
            // direct row without a field is a compile error.
            throw "a direct row has no field in the field map";
        }
        row.usage = field->usage;
        row.paramCount = field->paramCount;
        row.format = field->format;
        row.lowerBound = field->lower;
        row.upperBound = field->upper;
        // For direct rows the target is the image and offset; PrepareTokens reads the target by
        // format in the same way.
        row.target.image = field->image;
        row.target.offset = field->offset;
    }
    return table;
}

constexpr std::array<KeywordEntry, kKeywordRows> kTable = BuildTable();

// ---- what the table must hold ----

consteval bool NamesAreUnique() {
    // Sorting puts equal names next to each other, so adjacent_find finds a pair exactly when some
    // name repeats.
    std::array<std::string_view, kKeywordRows> sorted{};
    for (std::size_t i = 0; i < kKeywordRows; ++i) {
        sorted[i] = kTable[i].name;
    }
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

// Counts the rows for which pick holds; the count checks below are built on it.
template <typename Pick> consteval std::size_t CountRows(Pick pick) {
    std::size_t n = 0;
    for (const KeywordEntry &row : kTable) {
        n += pick(row) ? 1 : 0;
    }
    return n;
}

consteval std::size_t Formats(int32_t f) {
    return CountRows([f](const KeywordEntry &r) { return r.format == f; });
}
consteval std::size_t Usages(int32_t u) {
    return CountRows([u](const KeywordEntry &r) { return r.usage == u; });
}

// Each field must end inside its image (offset + bytes <= ImageSize) and start at a multiple of
// its element size. A 4-byte element at offset 6 fails.
template <std::size_t N> consteval bool PlacedInsideAndAligned(const std::array<FieldPlacement, N> &fields) {
    for (const FieldPlacement &f : fields) {
        if (f.offset + f.bytes > ImageSize(f.image) || f.offset % f.elementBytes != 0) {
            return false;
        }
    }
    return true;
}

// Every byte of the independent image belongs to exactly one direct field or
// one entry of the area index.
consteval bool IndependentBytesCoveredOnce() {
    // One counter per independent byte; any final count other than 1 fails.
    std::array<uint8_t, kIndependentSize> seen{};
    for (const FieldPlacement &f : kIndependentFields) {
        for (uint32_t b = f.offset; b < f.offset + f.bytes; ++b) {
            ++seen[b];
        }
    }
    for (const AreaSpan &span : kIndependentAreaIndex) {
        // Spans include their last byte. The size bound keeps a span that runs past the image from
        // indexing outside seen.
        for (uint32_t b = span.first; b <= span.last && b < kIndependentSize; ++b) {
            ++seen[b];
        }
    }
    for (const uint8_t count : seen) {
        if (count != 1) {
            return false;
        }
    }
    return true;
}

static_assert(NamesAreUnique());
// The per-format counts add up to 1132, the full row count, so no row has any other format.
static_assert(Formats(FORMAT_COMMENT) == 1 && Formats(FORMAT_U16) == 295 && Formats(FORMAT_S16) == 106 &&
              Formats(FORMAT_U32) == 43 && Formats(FORMAT_S32) == 1 && Formats(FORMAT_HANDLER) == 616 &&
              Formats(FORMAT_CONTROL) == 2 && Formats(FORMAT_U16_ARRAY) == 54 &&
              Formats(FORMAT_S16_ARRAY) == 8 && Formats(FORMAT_U32_ARRAY) == 1 &&
              Formats(FORMAT_S32_ARRAY) == 0 && Formats(FORMAT_STRING) == 5);
// 11 + 341 + 188 + 531 + 61 = 1132, so every row has one of these usages.
static_assert(Usages(USAGE_OBSOLETE) == 11 && Usages(USAGE_OPTIONAL) == 341 && Usages(USAGE_WARN) == 188 &&
              Usages(USAGE_REQUIRED) == 531 && Usages(USAGE_CONDITIONAL) == 61);
static_assert(CountRows([](const KeywordEntry &r) { return r.multiple != 0; }) == 146);
static_assert(CountRows([](const KeywordEntry &r) { return r.TakesAnyCount(); }) == 92);
// 513 direct rows, one for each of the 506 + 7 placed fields.
static_assert(CountRows([](const KeywordEntry &r) { return r.IsDirect(); }) == 513);
static_assert(kIndependentFields.size() == 506 && kDependentFields.size() == 7);
static_assert(PlacedInsideAndAligned(kIndependentFields) && PlacedInsideAndAligned(kDependentFields));
static_assert(IndependentBytesCoveredOnce());

} // namespace

// The exported copy of the table built above.
const std::array<KeywordEntry, kKeywordRows> SysparmKeywordTable = kTable;

} // namespace vrdn::sysparm
