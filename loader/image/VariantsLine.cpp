/*
 * Splits one variants line into name, file, start and append by cutting at '[', ']', '=', '=' and
 * '+' in turn. Parsing stops at the first missing separator and leaves the later fields empty. For
 * example, "x[boot]a=boot.img=0x100+ extra tail" gives "boot", "boot.img", "0x100" and "extra".
 */
#include "VariantsLine.h"

#include <cctype>

namespace kestrant {

namespace {

std::string_view WithoutLineEnds(std::string_view line) {
    // Removes every trailing CR or LF, so both "\r\n" and "\n" endings are stripped.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    return line;
}

// The cast keeps negative char values from reaching isspace, where they would be undefined.
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Cuts text at the first stop character; rest gets what follows it (empty
// when there is no stop character, and found tells which).
std::string_view CutAt(std::string_view text, char stop, std::string_view &rest, bool &found) {
    const size_t at = text.find(stop);
    found = at != std::string_view::npos;
    if (!found) {
        rest = {};
        return text;
    }
    rest = text.substr(at + 1);
    return text.substr(0, at);
}

} // namespace

std::optional<VariantsLine> VariantsLine::Parse(std::string_view line) {
    line = WithoutLineEnds(line);
    const size_t open = line.find('[');
    if (open == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest;
    bool found = false;
    const std::string_view name = CutAt(line.substr(open + 1), ']', rest, found);
    // "[]", or a '[' at the end of the line, gives no entry.
    if (name.empty()) {
        return std::nullopt;
    }
    VariantsLine entry;
    entry.name = name;

    // Skip any text up to the first '='.
    std::string_view afterEquals;
    // Only the text after the first '=' is kept. Whatever lies between ']' and '=' is dropped.
    CutAt(rest, '=', afterEquals, found);
    if (!found) {
        return entry;
    }
    // When there is no second '=', the rest of the line becomes the file. "[n]=f" gives the file
    // "f".
    entry.file = CutAt(afterEquals, '=', rest, found);
    if (!found) {
        return entry;
    }
    // When there is no '+', the whole rest becomes the start and append stays empty.
    entry.start = CutAt(rest, '+', rest, found);
    if (!found) {
        return entry;
    }
    size_t begin = 0;
    // Leading blanks after '+' are skipped, and the word ends at the next blank.
    while (begin < rest.size() && IsBlank(rest[begin])) {
        ++begin;
    }
    size_t end = begin;
    while (end < rest.size() && !IsBlank(rest[end])) {
        ++end;
    }
    entry.append = rest.substr(begin, end - begin);
    return entry;
}

} // namespace kestrant
