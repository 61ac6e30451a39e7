/*
 * Parses and prints keyword rows that map straight onto the image. The row from
 * SysparmKeywordTable names the image, the offset, the format, the bounds and, for arrays, the
 * element count. ProcessDirectRow parses the value tokens into place and reports through position
 * how far it got. PrintDirectRow reads the same places back and writes the row as a text line.
 */
#include "DirectRowProcessor.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "KeywordEntry.h"
#include "ParseStatus.h"
#include "SysparmKeywordTable.h"
#include "ValueParsers.h"

namespace vrdn::sysparm {

namespace {
// Parses one value of a row into its place; stores only on success.
int ParseAndStore(ImageView &image, const KeywordEntry &row, int format, uint32_t offset, const char *token) {
    // The range check uses the row's bounds. A Put call fails when the offset lies outside the
    // image, and that is reported as out of range too.
    switch (format) {
    case FORMAT_U16:
    case FORMAT_U16_ARRAY: {
        uint16_t v = 0;
        const int status = ParseU16InRange(&v, token, row.lowerBound, row.upperBound);
        return status == 0 ? (image.PutU16(offset, v) ? 0 : TOKENSTATUS_OUT_OF_RANGE_PARM) : status;
    }
    case FORMAT_S16:
    case FORMAT_S16_ARRAY: {
        int16_t v = 0;
        const int status = ParseS16InRange(&v, token, row.lowerBound, row.upperBound);
        return status == 0 ? (image.PutS16(offset, v) ? 0 : TOKENSTATUS_OUT_OF_RANGE_PARM) : status;
    }
    case FORMAT_U32:
    case FORMAT_U32_ARRAY: {
        uint32_t v = 0;
        const int status = ParseU32InRange(&v, token, row.lowerBound, row.upperBound);
        return status == 0 ? (image.PutU32(offset, v) ? 0 : TOKENSTATUS_OUT_OF_RANGE_PARM) : status;
    }
    // S32 values, S32 arrays and any other format take this signed 32-bit path.
    default: {
        int32_t v = 0;
        const int status = ParseS32InRange(&v, token, row.lowerBound, row.upperBound);
        return status == 0 ? (image.PutS32(offset, v) ? 0 : TOKENSTATUS_OUT_OF_RANGE_PARM) : status;
    }
    }
}

// Only the 32-bit formats take 4 bytes; every other format, 16-bit arrays included, counts as 2.
uint32_t ElementWidth(int format) {
    return format == FORMAT_U32 || format == FORMAT_S32 || format == FORMAT_U32_ARRAY ||
                   format == FORMAT_S32_ARRAY
               ? 4
               : 2;
}

// upperBound is the field size and includes the terminator. With 8 and the token "ABCDEFGHIJ",
// seven characters and a zero byte are written, and the rest of a shorter token's field is filled
// with zeros.
int StoreText(ImageView &image, const KeywordEntry &row, const char *token) {
    // A row with no room writes nothing and still succeeds.
    if (row.upperBound <= 0) {
        return TOKENSTATUS_GOOD;
    }
    std::vector<uint8_t> field(static_cast<std::size_t>(row.upperBound), 0);
    const std::size_t length = std::min(std::strlen(token), field.size() - 1);
    std::memcpy(field.data(), token, length);
    return image.PutBytes(row.target.offset, field) ? TOKENSTATUS_GOOD : TOKENSTATUS_OUT_OF_RANGE_PARM;
}
} // namespace

int ProcessDirectRow(CompilerState &state, uint16_t rowIndex, char **values, int *position) {
    const KeywordEntry &row = SysparmKeywordTable.at(rowIndex);
    ImageView image = state.View(row.target.image);
    switch (row.format) {
    case FORMAT_U16:
    case FORMAT_S16:
    case FORMAT_U32:
    case FORMAT_S32:
        *position = 2;
        // Single values set the position to 2 whatever the outcome.
        return ParseAndStore(image, row, row.format, row.target.offset, values[0]);
    case FORMAT_STRING:
        *position = 2;
        return StoreText(image, row, values[0]);
    default: {
        // Arrays: the position counts every element tried, the failing one included.
        *position = 1;
        const uint32_t width = ElementWidth(row.format);
        // Elements stored before a failure stay written. A row with three good values ends at
        // position 4, and a failure at the second element ends at 3.
        for (int e = 0; e < row.paramCount; ++e) {
            const int status = ParseAndStore(image, row, row.format,
                                             row.target.offset + width * static_cast<uint32_t>(e), values[e]);
            ++*position;
            if (status != TOKENSTATUS_GOOD) {
                return status;
            }
        }
        return TOKENSTATUS_GOOD;
    }
    }
}

// Unsigned scalars print in hex, while signed scalars and all array elements print in decimal. A
// value outside the image prints as 0.
int PrintDirectRow(CompilerState &state, uint16_t rowIndex, std::FILE *out) {
    const KeywordEntry &row = SysparmKeywordTable.at(rowIndex);
    const ImageView image = state.View(row.target.image);
    const uint32_t at = row.target.offset;
    switch (row.format) {
    case FORMAT_U16:
        std::fprintf(out, "%s\t0x%x\n", row.name, static_cast<unsigned>(image.GetU16(at).value_or(0)));
        break;
    case FORMAT_U32:
        std::fprintf(out, "%s\t0x%x\n", row.name, static_cast<unsigned>(image.GetU32(at).value_or(0)));
        break;
    case FORMAT_S16:
        std::fprintf(out, "%s\t%d\n", row.name, static_cast<int>(image.GetS16(at).value_or(0)));
        break;
    case FORMAT_S32:
        std::fprintf(out, "%s\t%d\n", row.name, static_cast<int>(image.GetS32(at).value_or(0)));
        break;
    case FORMAT_U16_ARRAY:
    case FORMAT_S16_ARRAY:
    case FORMAT_U32_ARRAY:
    case FORMAT_S32_ARRAY: {
        std::fputs(row.name, out);
        const uint32_t width = ElementWidth(row.format);
        for (uint32_t e = 0; e < row.paramCount; ++e) {
            const uint32_t place = at + width * e;
            if (row.format == FORMAT_U16_ARRAY) {
                std::fprintf(out, "\t%u", static_cast<unsigned>(image.GetU16(place).value_or(0)));
            } else if (row.format == FORMAT_S16_ARRAY) {
                std::fprintf(out, "\t%d", static_cast<int>(image.GetS16(place).value_or(0)));
            } else if (row.format == FORMAT_U32_ARRAY) {
                std::fprintf(out, "\t%u", static_cast<unsigned>(image.GetU32(place).value_or(0)));
            } else {
                std::fprintf(out, "\t%d", static_cast<int>(image.GetS32(place).value_or(0)));
            }
        }
        std::fputs("\n", out);
        break;
    }
    // String rows and other formats print nothing here but still return success.
    default:
        break;
    }
    return TOKENSTATUS_GOOD;
}

} // namespace vrdn::sysparm
