/*
 * Splits one image-list line into tokens separated by spaces, tabs or newlines, and maps them onto
 * an ImageListEntry as name, hexadecimal address and an optional eboot flag.
 */
#include "ImageListEntry.h"

#include "HexWord.h"

#include <vector>

namespace vrdn::fexmo {

namespace {
constexpr std::wstring_view kDelimiters = L" \t\n";
constexpr std::wstring_view kEbootKeyword = L"eboot";

std::vector<std::wstring> Tokens(const std::wstring &line) {
    std::vector<std::wstring> tokens;
    std::size_t pos = 0;
    // Runs of delimiters collapse. For the last token, end is npos: substr clips it to the line's
    // end, and the next search from npos ends the loop.
    while ((pos = line.find_first_not_of(kDelimiters, pos)) != std::wstring::npos) {
        const std::size_t end = line.find_first_of(kDelimiters, pos);
        tokens.push_back(line.substr(pos, end - pos));
        pos = end;
    }
    return tokens;
}
} // namespace

bool Parse_Input_Line(const std::wstring &line, ImageListEntry &entry, std::FILE *err) {
    // Only a '#' in the very first column marks a comment; one after leading blanks becomes part
    // of the name.
    if (!line.empty() && line.front() == L'#') {
        return false;
    }
    const std::vector<std::wstring> tokens = Tokens(line);
    if (tokens.empty()) {
        return false;
    }
    entry.name = tokens[0];
    if (tokens.size() < 2) {
        return false;
    }
    entry.address = ParseHexWord(tokens[1]);
    entry.eboot = false;
    if (tokens.size() >= 3) {
        // Any third token other than exactly "eboot" leaves the flag false.
        entry.eboot = tokens[2] == kEbootKeyword;
    }
    // One message per extra token, with no newline between the messages.
    for (std::size_t i = 3; i < tokens.size() && err; ++i) {
        std::fputs("Error, Invalid argument found. just ignored.", err);
    }
    return true;
}

} // namespace vrdn::fexmo
