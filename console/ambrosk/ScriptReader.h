#pragma once
// Reads a text script line by line: command lines (":command=NAME"), their
// end lines (":endcmd"), and key lines searched forward up to the end line.
// Lines of at most 1023 characters; a line feed and a carriage return
// before it are not part of the line.

#include <cstdint>
#include <cstdio>
#include <string>

namespace vrdn::ambrosk {

class ScriptReader {
public:
    enum class Status { Found, NotFound, ReadError };
    static constexpr size_t kLineBuffer = 1024;

    // length: the file's length when it was opened.
    ScriptReader(std::FILE *file, int64_t length) : file_(file), length_(length) {}

    int64_t Position() const;
    bool BeforeEnd() const { return Position() < length_; }
    void Seek(int64_t position);

    // The next command line at or behind the position; its name in name.
    Status NextCommand(std::string &name);
    // The first line from position on whose first token begins with key
    // (colonOnly: and whose first character is ":"), up to the end line;
    // the position is then behind it.
    Status FindValue(const char *key, bool colonOnly, int64_t from, std::string &value);
    // Reads on to the end line.
    Status ToEndLine();
    // Whether the next line that is neither empty nor a comment is the end
    // line (NotFound at the end of the file); the position stays.
    Status NextIsEndLine(bool &isEnd);

private:
    Status ReadLine(std::string &line);
    // Traces a read error of a value reader.
    Status ValueError();

    std::FILE *file_;
    int64_t length_;
};

} // namespace vrdn::ambrosk
