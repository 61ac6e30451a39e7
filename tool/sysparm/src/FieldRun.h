/*
 * Turns a compact list of run starts and field names into placed fields at compile time. A list
 * gives a Run item with an offset, a field kind and an element or byte count, then its F items,
 * which Bounds, Signed and Use can refine. PlaceFields walks the list once: it gives each field
 * the run's current offset, then moves that offset on by the field's width. CountFields says how
 * many placements the result array needs. Each field's format and default range come from its run
 * kind, and explicit bounds take precedence.
 */
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "KeywordEntry.h"

namespace vrdn::sysparm {

// The run form of an image's directly stored fields: a run names its first
// offset and its kind of field; the fields behind it lie one after another in
// that kind's width. Offsets are derived, never written per field.
enum class RunKind : uint8_t { Words16, Words32, Array16, SignedArray16, Array32, Text };

// One list item, either a run start (startsRun with first, kind and size) or a field (name and the
// remaining members); the builder methods return changed copies, so items chain inside a constexpr
// list.
struct FieldItem {
    bool startsRun = false;
    // A run start:
    uint32_t first = 0;
    RunKind kind = RunKind::Words16;
    uint16_t size = 0; // elements of an array, bytes of a text field
    // A field:
    const char *name = nullptr;
    bool isSigned = false;
    bool hasBounds = false;
    int32_t lower = 0;
    int32_t upper = 0;
    int32_t usage = USAGE_REQUIRED;

    // A negative lower bound also makes PlaceFields pick a signed format, e.g. Bounds(-5, 5) on a
    // Words16 run gives FORMAT_S16 even without Signed().
    constexpr FieldItem Bounds(int32_t lo, int32_t hi) const {
        FieldItem f = *this;
        f.hasBounds = true;
        f.lower = lo;
        f.upper = hi;
        return f;
    }
    constexpr FieldItem Signed() const {
        FieldItem f = *this;
        f.isSigned = true;
        return f;
    }
    constexpr FieldItem Use(int32_t u) const {
        FieldItem f = *this;
        f.usage = u;
        return f;
    }
};

constexpr FieldItem Run(uint32_t first, RunKind kind, uint16_t size = 0) {
    FieldItem item;
    item.startsRun = true;
    item.first = first;
    item.kind = kind;
    item.size = size;
    return item;
}

constexpr FieldItem F(const char *name) {
    FieldItem item;
    item.name = name;
    return item;
}

// One directly stored field with everything derived from its run.
struct FieldPlacement {
    const char *name = nullptr;
    ImageKind image = ImageKind::Independent;
    uint32_t offset = 0;
    uint32_t bytes = 0;
    uint32_t elementBytes = 0;
    int32_t format = FORMAT_U16;
    uint8_t paramCount = 1;
    int32_t lower = 0;
    int32_t upper = 0;
    int32_t usage = USAGE_REQUIRED;
};

constexpr uint32_t ElementBytes(RunKind kind) {
    return kind == RunKind::Words32 || kind == RunKind::Array32 ? 4 : kind == RunKind::Text ? 1 : 2;
}

// Places every field of a run list, in list order.
template <std::size_t Fields, std::size_t Items>
constexpr std::array<FieldPlacement, Fields> PlaceFields(const FieldItem (&items)[Items], ImageKind image) {
    // Fields is expected to equal CountFields(items): each non-run item takes the next slot of out
    // in list order.
    std::array<FieldPlacement, Fields> out{};
    std::size_t n = 0;
    uint32_t cursor = 0;
    RunKind kind = RunKind::Words16;
    uint16_t size = 0;
    for (const FieldItem &item : items) {
        if (item.startsRun) {
            // A new run resets the cursor to its own offset, so runs need not be adjacent or in
            // order; fields listed before any Run start at offset 0 as Words16.
            cursor = item.first;
            kind = item.kind;
            size = item.size;
            continue;
        }
        FieldPlacement &p = out[n++];
        p.name = item.name;
        p.image = image;
        p.offset = cursor;
        p.elementBytes = ElementBytes(kind);
        p.usage = item.usage;
        const bool negative = item.hasBounds && item.lower < 0;
        switch (kind) {
        case RunKind::Words16:
            p.format = item.isSigned || negative ? FORMAT_S16 : FORMAT_U16;
            p.bytes = 2;
            break;
        case RunKind::Words32:
            p.format = item.isSigned || negative ? FORMAT_S32 : FORMAT_U32;
            p.bytes = 4;
            break;
        case RunKind::Array16:
        case RunKind::SignedArray16:
        case RunKind::Array32:
            p.format = kind == RunKind::Array16         ? FORMAT_U16_ARRAY
                       : kind == RunKind::SignedArray16 ? FORMAT_S16_ARRAY
                                                        : FORMAT_U32_ARRAY;
            // An array field takes the run's size elements, e.g. an Array32 run with size 3 gives
            // 12 bytes and paramCount 3, and the run's next field starts 12 bytes later.
            p.bytes = p.elementBytes * size;
            p.paramCount = static_cast<uint8_t>(size);
            break;
        case RunKind::Text:
            p.format = FORMAT_STRING;
            p.bytes = size;
            break;
        }
        // Without Bounds, text gets 0..its byte length, 16-bit formats their full range and S32
        // the int32 range; U32 and the 32-bit array fall to the last branch.
        if (item.hasBounds) {
            p.lower = item.lower;
            p.upper = item.upper;
        } else if (kind == RunKind::Text) {
            p.upper = size;
        } else if (p.format == FORMAT_U16 || p.format == FORMAT_U16_ARRAY) {
            p.upper = 65535;
        } else if (p.format == FORMAT_S16 || p.format == FORMAT_S16_ARRAY) {
            p.lower = -32768;
            p.upper = 32767;
        } else if (p.format == FORMAT_S32) {
            p.lower = INT32_MIN;
            p.upper = INT32_MAX;
        } else {
            p.upper = -1; // all 32 bits, as unsigned
        }
        cursor += p.bytes;
    }
    return out;
}

template <std::size_t Items> constexpr std::size_t CountFields(const FieldItem (&items)[Items]) {
    std::size_t n = 0;
    for (const FieldItem &item : items) {
        n += item.startsRun ? 0 : 1;
    }
    return n;
}

} // namespace vrdn::sysparm
