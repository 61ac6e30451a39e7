/*
 * Reads the console programs' arguments: port names bounded by the 16-byte record field, and
 * numbers taken whole. Each number reader trims blanks, removes its prefix and passes the rest to
 * std::from_chars, which must consume all of it without overflow. So empty text, stray characters
 * or a value too big give nullopt instead of a partial number. The prefix matchers compare only
 * the prefix's length.
 */
#include "console/ConsoleArguments.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <strings.h>

namespace vrdn::console {

bool PortNameFits(const char *name) { return std::strlen(name) < kPortNameField; }

// limit is clamped to 15 so the NUL always fits: a 30-character name with limit 20 keeps 15
// characters.
void CopyPortName(char (&field)[kPortNameField], const char *name, size_t limit) {
    if (limit >= kPortNameField) {
        limit = kPortNameField - 1;
    }
    const size_t length = strnlen(name, limit);
    std::memcpy(field, name, length);
    field[length] = '\0';
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The text without the blanks around it.
std::string_view Trimmed(const char *text) {
    std::string_view view(text);
    while (!view.empty() && IsBlank(view.front())) {
        view.remove_prefix(1);
    }
    while (!view.empty() && IsBlank(view.back())) {
        view.remove_suffix(1);
    }
    return view;
}

// Every character a digit of base, at least one, and the value within 32
// bits; a wrapped or cut value would be a different address.
std::optional<uint32_t> Digits(std::string_view digits, int base) {
    uint32_t value = 0;
    const char *end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value, base);
    // from_chars reads no sign for unsigned values, so '-1' also fails here.
    if (digits.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

bool HasHexPrefix(std::string_view view) {
    return view.size() >= 2 && view[0] == '0' && (view[1] == 'x' || view[1] == 'X');
}

} // namespace

std::optional<uint32_t> ReadHex(const char *text) {
    std::string_view view = Trimmed(text);
    if (HasHexPrefix(view)) {
        // '0x' alone leaves nothing, which gives nullopt.
        view.remove_prefix(2);
    }
    return Digits(view, 16);
}

std::optional<uint32_t> ReadInteger(const char *text) {
    std::string_view view = Trimmed(text);
    if (HasHexPrefix(view)) {
        return Digits(view.substr(2), 16);
    }
    // A lone '0' is decimal; '017' is octal 15, and '08' gives nullopt.
    if (view.size() > 1 && view[0] == '0') {
        return Digits(view.substr(1), 8);
    }
    return Digits(view, 10);
}

std::optional<int> ReadDecimal(const char *text) {
    std::string_view view = Trimmed(text);
    // from_chars takes no '+', so it is removed here; '+-5' is refused, since from_chars would
    // then read the '-'.
    if (!view.empty() && view[0] == '+') {
        view.remove_prefix(1);
        if (!view.empty() && view[0] == '-') {
            return std::nullopt;
        }
    }
    int value = 0;
    const char *end = view.data() + view.size();
    const auto [stop, error] = std::from_chars(view.data(), end, value, 10);
    if (view.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

bool EqualsIgnoringCase(const char *text, const char *word) { return strcasecmp(text, word) == 0; }

bool BeginsWith(const char *text, const char *prefix) {
    // An empty prefix matches any text.
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool BeginsWithIgnoringCase(const char *text, const char *prefix) {
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

} // namespace vrdn::console
