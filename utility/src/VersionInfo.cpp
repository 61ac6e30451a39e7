/*
 * Reads text entries from a module's build-generated version table and compares dotted version
 * strings. GetVersion gets the table from VersionTableOf and builds the entry path with SubBlock,
 * from the table's single translation or a fixed default language. It looks the path up with
 * FindEntry, turns commas into points with DotForm and copies the result into the caller's buffer.
 * CompareWith reads "FileVersion" this way and passes it to CompareVersions, which walks both
 * strings one field at a time with FieldValue. The GetVersion that takes no arguments reads the
 * module holding this code, which OwnModule finds once.
 */
#include "brinmor/VersionInfo.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "VersionTable.h"
#include "vrdn/platform/dynlib.h"

namespace {

// Buffer size for a "FileVersion" text: at most 19 characters plus the NUL. A longer text makes
// the read fail.
constexpr unsigned kVersionBuffer = 20;
constexpr unsigned kTranslationBytes = 4; // one language and code page pair
// The user's default language where the table gives no single translation.
constexpr unsigned kDefaultLanguageId = 0x0409;
// Its data holds the 16-bit language and code page pairs. It is used only when it holds exactly
// one pair (kTranslationBytes).
constexpr const char *kTranslationPath = "\\VarFileInfo\\Translation";

void *OwnModule() {
    // The address passed lies inside the module that holds this code, not inside the program that
    // loaded it. The function-local static is initialized once, and C++11 makes that
    // initialization thread-safe.
    static void *const module = vrdn::platform::ModuleOf(reinterpret_cast<const void *>(&OwnModule));
    return module;
}

std::string SubBlock(const VrdnVersionEntry *table, const char *key) {
    char prefix[64];
    const VrdnVersionEntry *translation = brinmor::detail::FindEntry(table, kTranslationPath);
    // A missing entry, or one with zero or several pairs, names no single language, so the fixed
    // default prefix is used.
    if (translation && translation->size == kTranslationBytes) {
        uint16_t pair[2];
        // Copying the bytes avoids assuming that data is aligned for uint16_t.
        std::memcpy(pair, translation->data, sizeof pair);
        // Each value is printed high byte first, two hex digits per byte. For example, the pair
        // {0x0407, 0x04E4} gives "\\StringFileInfo\\040704E4\\", which is 25 characters with the
        // NUL and well inside prefix.
        std::snprintf(prefix, sizeof prefix, "\\StringFileInfo\\%02X%02X%02X%02X\\", pair[0] >> 8,
                      pair[0] & 0xFFu, pair[1] >> 8, pair[1] & 0xFFu);
    } else {
        // %04X of 0x0409 followed by the literal gives "\\StringFileInfo\\040904B0\\".
        std::snprintf(prefix, sizeof prefix, "\\StringFileInfo\\%04X04B0\\", kDefaultLanguageId);
    }
    // key is appended in whatever case the caller wrote it, since FindEntry compares paths
    // ignoring ASCII case.
    return prefix + std::string(key);
}

// "1, 0, 1, 5" -> "1.0.1.5": a comma and the character after it become one
// point; a comma at the end becomes a point too.
std::string DotForm(const char *text) {
    std::string out;
    for (const char *p = text; *p; ++p) {
        if (*p == ',') {
            out.push_back('.');
            // The check keeps p from stepping past the NUL when the comma is the last character,
            // so "7," gives "7.". Any other character after a comma is dropped, so "1,2" gives
            // "1.".
            if (p[1])
                ++p;
        } else {
            out.push_back(*p);
        }
    }
    return out;
}

// Like atoi: blanks, a sign and decimal digits; saturated.
int FieldValue(const char *text) {
    // Skips a space and \t \n \v \f \r, the C isspace set.
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    bool negative = *text == '-';
    if (*text == '+' || *text == '-')
        ++text;
    int64_t magnitude = 0;
    // The limit is INT_MAX + 1 so that a negative field can reach INT_MIN. Clamping after each
    // digit keeps magnitude * 10 far from overflowing int64_t.
    constexpr int64_t kLimit = static_cast<int64_t>(INT_MAX) + 1;
    for (; *text >= '0' && *text <= '9'; ++text)
        if ((magnitude = magnitude * 10 + (*text - '0')) > kLimit)
            magnitude = kLimit;
    // Negating at most INT_MAX + 1 gives at least INT_MIN, which fits in int.
    if (negative)
        return static_cast<int>(-magnitude);
    // A positive field clamps to INT_MAX, so "99999999999" reads as 2147483647. Parsing stops at
    // the first non-digit: "5a" reads 5 and "abc" reads 0.
    return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

} // namespace

char *VersionInfo::GetVersion() {
    // The caller owns the array and must free it with delete[]. On any failure it holds the empty
    // string.
    char *out = new char[kVersionBuffer];
    out[0] = '\0';
    GetVersion(OwnModule(), out, kVersionBuffer, "FileVersion");
    return out;
}

bool VersionInfo::GetVersion(void *module, char *out, unsigned size, const char *key) {
    // These checks return before out is touched. Every later failure leaves out empty.
    if (!out || size == 0 || !key)
        return false;
    out[0] = '\0';
    // A null module stands for the running program; VersionTableOf opens it.
    const VrdnVersionEntry *table = brinmor::detail::VersionTableOf(module);
    if (!table)
        return false;
    std::string text;
    const VrdnVersionEntry *entry = brinmor::detail::FindEntry(table, SubBlock(table, key).c_str());
    // A missing entry is not an error: the empty text is copied and true is returned. data is read
    // as NUL-terminated text, and entry->size is not consulted.
    if (entry && entry->data)
        text = DotForm(static_cast<const char *>(entry->data));
    if (text.size() + 1 > size)
        return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

VersionOrder::Order VersionInfo::CompareWith(void *module, const char *version) {
    char own[kVersionBuffer];
    // Unknown when the table is missing or the text needs more than kVersionBuffer bytes.
    if (!GetVersion(module, own, sizeof own, "FileVersion"))
        return VersionOrder::Unknown;
    return CompareVersions(own, version);
}

VersionOrder::Order VersionInfo::CompareVersions(const char *first, const char *second) {
    const char *a = first ? first : "";
    const char *b = second ? second : "";
    for (;;) {
        int x = FieldValue(a);
        int y = FieldValue(b);
        if (x > y)
            return VersionOrder::Greater;
        if (x < y)
            return VersionOrder::Smaller;
        // The next point may lie past characters that are not digits, so "1.5a" and "1.5" compare
        // equal.
        const char *dotA = std::strchr(a, '.');
        const char *dotB = std::strchr(b, '.');
        if (!dotA && !dotB)
            return VersionOrder::Equal;
        // "0" contains no point, so once a side runs out it reads "0" on every later round until
        // both run out.
        a = dotA ? dotA + 1 : "0";
        b = dotB ? dotB + 1 : "0";
    }
}

// Assignment copies no state and returns the target.
VersionInfo &VersionInfo::operator=(const VersionInfo &) { return *this; }
