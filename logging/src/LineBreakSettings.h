#pragma once

#include <string>
#include <string_view>

namespace ostrel {

// What [Logging] of the program's own ini file says about line breaks in
// messages. Library-wide; every named GetLogger re-reads it.
struct LineBreakSettings {
    enum class Mode { None, Remove, Replace };
    Mode mode = Mode::None;
    std::string newline;  // replaces each line feed in mode Replace
    std::string carriage; // replaces each carriage return in mode Replace

    bool operator==(const LineBreakSettings &) const = default;

    // Reads the section anew. When "Replace" cannot be read (no ini path, or
    // a value too long for its buffer) the previous settings stay.
    static LineBreakSettings Read(const LineBreakSettings &previous);

    // The message as the settings clean it; storage holds the text when it
    // changes, the view points into message otherwise.
    std::string_view Clean(std::string_view message, std::string &storage) const;
};

} // namespace ostrel
