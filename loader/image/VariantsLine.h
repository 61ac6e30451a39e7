#pragma once
// One line of a variants file: "<any text>[<name>]<any text>=<file>=<start>+<append>".
// Our own reader with the meaning of the line format; fields the line lacks
// are empty.

#include <optional>
#include <string>
#include <string_view>

namespace kestrant {

struct VariantsLine {
    std::string name;   // between '[' and ']' (or the end of the line)
    std::string file;   // after the first '=' behind the name, up to the next '='
    std::string start;  // up to '+' or the end of the line
    std::string append; // the first word after '+'

    // Strips CR and LF first. Empty when the line holds no bracketed name.
    static std::optional<VariantsLine> Parse(std::string_view line);
};

} // namespace kestrant
