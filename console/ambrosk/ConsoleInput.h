#pragma once
// The technician's answers. On a terminal: pending input is discarded before
// each question and a single character is read without waiting for a line
// feed (the terminal's settings come back at exit and on SIGINT/SIGTERM).
// From a pipe or a file: each single character is the first character of
// the next line and each answer the next line, so answers come one a line.

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

namespace vrdn::ambrosk {

class ConsoleInput {
public:
    explicit ConsoleInput(std::FILE *in = stdin);

    // Drops what was typed ahead (a terminal only).
    void DiscardPending();
    // One character; -1 at the end of input.
    int ReadChar();
    // One line without its line feed (and a carriage return before it);
    // nullopt at the end of input. A longer line than limit sets tooLong.
    std::optional<std::string> ReadLine(size_t limit, bool &tooLong);
    // The first word of the next line, cut at limit characters; nullopt at
    // the end of input.
    std::optional<std::string> ReadWord(size_t limit);

private:
    std::FILE *in_;
    bool terminal_;
};

} // namespace vrdn::ambrosk
