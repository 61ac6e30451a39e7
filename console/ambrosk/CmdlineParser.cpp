/*
 * Turns a kernel command line into a PartitionRecord. Parse stores the raw text, lowercases a
 * copy, finds "mtdparts=" and the mtd-id that ends at its colon, then calls NewPart for the first
 * partition and for each one behind a comma. NewPart reads a size, an optional "@offset", an
 * optional "(name)" and "ro"/"lk" flags, using ParseNumber for the numbers. It keeps the end of
 * the last partition in runningEnd_, so that a "-" size fills the flash up to maxFlashAddress_.
 * Parse resets the running values each time, so one parser can read several lines.
 */
#include "CmdlineParser.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "sorvind/UpdaterTrace.h"

namespace vrdn::ambrosk {

namespace {
// Trace levels given to UpdaterTrace: 0 for refusals, 4 for step details.
constexpr uint32_t kErrors = 0;
constexpr uint32_t kDetails = 4;
constexpr const char *kMtdparts = "mtdparts=";

// 99 is above every base, so any character that is not a hex digit, the NUL included, ends the
// digit loop in ParseNumber.
int DigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return 99;
}

// The character at offset i of text, NUL beyond its end.
char At(const std::string &text, size_t i) { return i < text.size() ? text[i] : '\0'; }
} // namespace

uint64_t CmdlineParser::ParseNumber(const char *text, const char **end) {
    unsigned base = 10;
    // Example: "0x1Fk" is base 16, where 1 and F make 31 and k shifts it by 10 to 31744. "0x" with
    // no hex digit behind stays base 8, reads the 0 and stops at the x. "017" is octal 15, and
    // "08" stops at the 8.
    if (text[0] == '0') {
        if ((text[1] == 'x' || text[1] == 'X') && std::isxdigit(static_cast<unsigned char>(text[2]))) {
            base = 16;
            text += 2;
        } else {
            base = 8;
        }
    }
    uint64_t value = 0;
    for (int digit = DigitValue(*text); digit < static_cast<int>(base); digit = DigitValue(*++text)) {
        value = value * base + static_cast<unsigned>(digit);
    }
    // At most one suffix is taken, so "4Mk" stops with end at the k.
    switch (*text) {
    case 'G':
    case 'g':
        value <<= 30;
        ++text;
        break;
    case 'M':
    case 'm':
        value <<= 20;
        ++text;
        break;
    case 'K':
    case 'k':
        value <<= 10;
        ++text;
        break;
    default:
        break;
    }
    if (end != nullptr) {
        *end = text;
    }
    return value;
}

void CmdlineParser::StoreCmdline(const char *text, PartitionRecord &record) {
    sorvind::UpdaterTrace(kDetails, "+flash_update_cmdline(%s)\r\n", text);
    // Example: a 10-character text stores 11 bytes with its NUL and sets cmdlineLength to 11. The
    // buffer is zeroed first, so every byte behind a shorter text is NUL.
    const size_t length = std::min(std::strlen(text) + 1, PartitionRecord::kCmdlineSize);
    std::memset(record.cmdline, 0, sizeof record.cmdline);
    std::memcpy(record.cmdline, text, length);
    record.cmdlineLength = static_cast<uint32_t>(length);
    sorvind::UpdaterTrace(kDetails, "-flash_update_cmdline\r\n");
}

bool CmdlineParser::Parse(const char *text, PartitionRecord &record) {
    sorvind::UpdaterTrace(kDetails, "+update_ptn_by_cmdline\r\n");
    runningStart_ = 0;
    runningEnd_ = 0;
    // The signature and the command line are written before the search, so a text without
    // "mtdparts=" still leaves them in the record.
    record.signature = PartitionRecord::kSignature;
    StoreCmdline(text, record);
    // Only this copy is lowercased: the stored command line keeps its case, while names are cut
    // from the copy.
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const size_t parts = lower.find(kMtdparts);
    if (parts == std::string::npos) {
        sorvind::UpdaterTrace(kErrors, "Failed\r\n");
        return false;
    }
    // Entries and both counts are cleared only once "mtdparts=" is found; a text without it leaves
    // the old entries in place.
    std::fill(std::begin(record.entries), std::end(record.entries), PartitionEntry{});
    record.count = 0;
    record.countCopy = 0;
    // id is the first character of the mtd-id; its length, the distance to the colon, appears only
    // in the trace.
    const size_t id = parts + std::strlen(kMtdparts);
    const size_t colon = lower.find(':', id);
    if (colon == std::string::npos) {
        sorvind::UpdaterTrace(kErrors, "No Mtd-id\n");
        return false;
    }
    // At keeps the four characters from reading past the end when the colon is the last one.
    sorvind::UpdaterTrace(kDetails, " parsing <%c %c %c %c> mtd_id_len = %d\n", At(lower, colon),
                          At(lower, colon + 1), At(lower, colon + 2), At(lower, colon + 3),
                          static_cast<int>(colon - id));
    const char *position = NewPart(lower.c_str() + colon + 1, record);
    // NewPart is called on the character after position, which skips the comma when position
    // stands on it, e.g. "1k(a),2k(b)" gives a, then reads "2k(b)".
    while (position != nullptr && std::strchr(position, ',') != nullptr) {
        position = NewPart(position + 1, record);
    }
    // A refused partition ends the loop with false; entries accepted before it stay in the record.
    return position != nullptr;
}

const char *CmdlineParser::NewPart(const char *text, PartitionRecord &record) {
    sorvind::UpdaterTrace(kDetails, "+newpart (%s)\r\n", text);
    uint64_t size = 0;
    uint64_t offset = 0;
    // Example: with maxFlashAddress_ 0x10000000 after a partition ending at 0x8000000, "-" gives
    // size 0x8000000 at offset 0x8000000, and an "@" behind it can still move the offset.
    if (*text == '-') {
        // The rest of the flash; nothing is left behind a partition that
        // already reaches its end.
        if (runningEnd_ >= maxFlashAddress_) {
            return nullptr;
        }
        size = maxFlashAddress_ - runningEnd_;
        offset = runningEnd_;
        ++text;
    } else {
        // Text without digits parses as 0, which the minimum size refuses.
        size = ParseNumber(text, &text);
        if (size < kMinPartitionSize) {
            sorvind::UpdaterTrace(kErrors, "Error, Partitin size is smaller than NAND PAGE size (0x%x)\r\n",
                                  kMinPartitionSize);
            return nullptr;
        }
    }
    // Without "@" a sized partition sits at offset 0, not at the running end; only a "-" partition
    // takes the running end.
    if (*text == '@') {
        offset = ParseNumber(text + 1, &text);
    }
    const char *name = "";
    size_t nameLength = 0;
    if (*text == '(') {
        const char *close = std::strchr(text + 1, ')');
        if (close == nullptr) {
            sorvind::UpdaterTrace(kErrors, "Error, no closing %c found in partitin name\r\n", ')');
            return nullptr;
        }
        // name points into Parse's lowercased copy, so it is only valid during that call; it is
        // copied into the entry below.
        name = text + 1;
        nameLength = static_cast<size_t>(close - name);
        text = close + 1;
    }
    // Names up to kNameSize characters pass. With kMaxPartitions 15, the sixteenth partition
    // (countCopy 15) is refused.
    if (nameLength > PartitionEntry::kNameSize || record.countCopy >= kMaxPartitions) {
        return nullptr;
    }
    uint32_t attributes = 0;
    // The flags must come in this order: "rolk" sets 3, while "lkro" sets only 2 and leaves
    // position at "ro".
    if (std::strncmp(text, "ro", 2) == 0) {
        attributes = 1;
        text += 2;
    }
    if (std::strncmp(text, "lk", 2) == 0) {
        attributes |= 2;
        text += 2;
    }
    // The running values follow this partition even when "@" put it before the previous one, so
    // the next "-" starts behind this one.
    runningStart_ = offset;
    runningEnd_ = offset + size;
    PartitionEntry &entry = record.entries[record.countCopy];
    std::memcpy(entry.name, name, nameLength);
    // Offset and size are cut to 32 bits in the entry; the running values keep the full width.
    entry.start = static_cast<uint32_t>(offset);
    entry.length = static_cast<uint32_t>(size);
    entry.attributes = attributes;
    entry.writtenSize = 0;
    sorvind::UpdaterTrace(kDetails, "ptn 0x%x %s : 0x%x@0x%x 0x%x 0x%x\r\n", record.countCopy,
                          std::string(name, nameLength).c_str(), entry.start, entry.length, entry.attributes,
                          entry.writtenSize);
    // count and countCopy move together; countCopy indexes the next free entry.
    ++record.count;
    ++record.countCopy;
    sorvind::UpdaterTrace(kDetails, "-newpart\r\n");
    return text;
}

} // namespace vrdn::ambrosk
