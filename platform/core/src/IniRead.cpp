// Ini reads: the file is read anew on every call; a missing or unreadable
// file reads as empty.
#include <climits>
#include <cstdint>
#include <string>

#include "FileText.h"
#include "IniText.h"
#include "Utf8.h"
#include "vrdn/platform/file.h"
#include "vrdn/platform/ini.h"

namespace vrdn::platform {

namespace {

// A null pointer yields an empty view, because constructing a view from null is undefined.
template <class C> std::basic_string_view<C> ViewOf(const C *s) {
    return s ? std::basic_string_view<C>(s) : std::basic_string_view<C>();
}

// The value that a read returns before it is cut to the caller's buffer. A
// null section or key finds nothing.
template <class C>
std::basic_string_view<C> Lookup(std::basic_string_view<C> text, const C *section, const C *key, const C *def,
                                 bool &found) {
    found = false;
    if (section && key) {
        if (auto value = ini::FindValue(text, ViewOf(section), ViewOf(key))) {
            found = true;
            // Classify has already trimmed the value; one pair of matching quotes is then dropped,
            // so a stored 'x y' reads as x y.
            return ini::StripQuotes(*value);
        }
    }
    // The default is trimmed on the right only, and a null default reads as empty.
    return ini::TrimRight(ViewOf(def));
}

template <class C> size_t CopyCut(std::basic_string_view<C> value, C *out, size_t size) {
    if (size == 0 || !out)
        return 0;
    // One slot is kept for the terminator: with size 4, "hello" copies "hel" and returns 3.
    size_t count = value.size() < size - 1 ? value.size() : size - 1;
    value.copy(out, count);
    out[count] = C(0);
    return count;
}

template <class C> int ParseInt(std::basic_string_view<C> value, int def) {
    if (value.empty())
        return def;
    size_t i = 0;
    bool negative = false;
    if (value[0] == C('+') || value[0] == C('-')) {
        negative = value[0] == C('-');
        ++i;
    }
    // The bound is INT_MAX + 1, so "-2147483648" reaches INT_MIN exactly, while a positive value
    // that large clamps to INT_MAX.
    constexpr int64_t kLimit = static_cast<int64_t>(INT_MAX) + 1;
    int64_t magnitude = 0;
    // Digits are read up to the first other character, so "42px" gives 42, and a value with no
    // digits gives 0 rather than def.
    for (; i < value.size() && value[i] >= C('0') && value[i] <= C('9'); ++i) {
        magnitude = magnitude * 10 + (value[i] - C('0'));
        if (magnitude > kLimit)
            magnitude = kLimit; // saturates; further digits keep it there
    }
    if (negative)
        return static_cast<int>(-magnitude);
    return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

std::string NarrowText(const std::filesystem::path &file) {
    std::string bytes;
    ReadWholeFile(file, bytes, detail::kIniSizeBound);
    return bytes;
}

std::wstring WideText(const std::filesystem::path &file) {
    std::string bytes = NarrowText(file);
    return detail::DecodeUtf8(detail::SkipBom(bytes));
}

} // namespace

size_t IniReadString(const char *section, const char *key, const char *def, char *out, size_t size,
                     const std::filesystem::path &file) {
    // When there is no room even for a terminator, the file is not read at all.
    if (size == 0 || !out)
        return 0;
    std::string bytes = NarrowText(file);
    bool found;
    // The narrow path drops the byte order mark here; the wide path already did so before
    // decoding.
    return CopyCut(Lookup<char>(detail::SkipBom(bytes), section, key, def, found), out, size);
}

size_t IniReadString(const wchar_t *section, const wchar_t *key, const wchar_t *def, wchar_t *out,
                     size_t size, const std::filesystem::path &file) {
    if (size == 0 || !out)
        return 0;
    std::wstring text = WideText(file);
    bool found;
    return CopyCut(Lookup<wchar_t>(text, section, key, def, found), out, size);
}

int IniReadInt(const char *section, const char *key, int def, const std::filesystem::path &file) {
    std::string bytes = NarrowText(file);
    bool found;
    std::string_view value = Lookup<char>(detail::SkipBom(bytes), section, key, nullptr, found);
    // Lookup gets no default, so a missing key yields def; an empty value such as "key=" also
    // falls to def inside ParseInt.
    return found ? ParseInt(value, def) : def;
}

int IniReadInt(const wchar_t *section, const wchar_t *key, int def, const std::filesystem::path &file) {
    std::wstring text = WideText(file);
    bool found;
    std::wstring_view value = Lookup<wchar_t>(text, section, key, nullptr, found);
    return found ? ParseInt(value, def) : def;
}

} // namespace vrdn::platform
