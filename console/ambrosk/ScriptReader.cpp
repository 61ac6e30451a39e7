/*
 * Reads a command script with stdio, one line per call, and finds commands, keyed values and end
 * lines in it. Lines are split into tokens by a separator set; a leading ':' counts as a
 * separator, so ":command=boot" yields the token "command" and then "boot". Searches move the file
 * position, and FindValue first seeks to the offset it is given, so callers keep a command's
 * position and search within that command. NextIsEndLine puts the position back, and every read
 * stops at the length given to the constructor.
 */
#include "ScriptReader.h"

#include <cstring>

namespace vrdn::ambrosk {

namespace {
// Keys also end at ':' while names do not, so a name may contain colons.
constexpr const char *kKeySeparators = " \t\n=:";
constexpr const char *kNameSeparators = " \t\n=";

// The first token of line from offset at (separators skipped before it);
// at gets the offset of the separator that ends it.
std::string Token(const std::string &line, size_t &at, const char *separators) {
    const size_t begin = line.find_first_not_of(separators, at);
    if (begin == std::string::npos) {
        at = line.size();
        return {};
    }
    const size_t end = line.find_first_of(separators, begin);
    at = end == std::string::npos ? line.size() : end;
    return line.substr(begin, at - begin);
}

bool BeginsWith(const std::string &text, const char *prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Empty lines and lines starting with '#' are comments, and every search passes over them.
bool Skipped(const std::string &line) { return line.empty() || line[0] == '#'; }

bool IsEndLine(const std::string &line) {
    size_t at = 0;
    // A line ends a command only when it starts with ':' and its first token begins with "endcmd".
    return !line.empty() && line[0] == ':' && BeginsWith(Token(line, at, kKeySeparators), "endcmd");
}
} // namespace

int64_t ScriptReader::Position() const { return ftello(file_); }

void ScriptReader::Seek(int64_t position) { fseeko(file_, position, SEEK_SET); }

ScriptReader::Status ScriptReader::ReadLine(std::string &line) {
    // Compares against the length stored at construction, not against the current file end.
    if (!BeforeEnd()) {
        return Status::NotFound;
    }
    char buffer[kLineBuffer];
    // fgets reads at most 1023 characters, the line feed included; a longer line comes back over
    // several calls.
    if (std::fgets(buffer, sizeof buffer, file_) == nullptr) {
        return Status::ReadError;
    }
    line = buffer;
    if (!line.empty() && line.back() == '\n') {
        line.pop_back();
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
    }
    return Status::Found;
}

ScriptReader::Status ScriptReader::ValueError() {
    std::printf("\ngetCommand: Error, failed to read the script file, Program exit!");
    return Status::ReadError;
}

ScriptReader::Status ScriptReader::NextCommand(std::string &name) {
    std::string line;
    for (;;) {
        const Status status = ReadLine(line);
        if (status == Status::ReadError) {
            std::printf("\ngetCommand: Error, failed to read the script file.");
        }
        if (status != Status::Found) {
            return status;
        }
        size_t at = 0;
        // Only lines starting with ':' whose first token begins with "command" are commands; all
        // other lines before one are skipped.
        if (Skipped(line) || line[0] != ':' || !BeginsWith(Token(line, at, kKeySeparators), "command")) {
            continue;
        }
        // Steps over the single separator after the key, e.g. '=', before the name is read.
        if (at < line.size()) {
            ++at;
        }
        name = Token(line, at, kNameSeparators);
        return Status::Found;
    }
}

ScriptReader::Status ScriptReader::FindValue(const char *key, bool colonOnly, int64_t from,
                                             std::string &value) {
    Seek(from);
    std::string line;
    for (;;) {
        const Status status = ReadLine(line);
        if (status != Status::Found) {
            // NotFound comes from the file end and, below, from reaching the end line; a read
            // error is traced first.
            return status == Status::ReadError ? ValueError() : status;
        }
        if (Skipped(line)) {
            continue;
        }
        if (IsEndLine(line)) {
            return Status::NotFound;
        }
        size_t at = 0;
        // With colonOnly false, a key line may also start without ':', e.g. "path=/x" matches the
        // key "path".
        if ((colonOnly && line[0] != ':') || !BeginsWith(Token(line, at, kKeySeparators), key)) {
            continue;
        }
        // The value starts behind the one separator that ends the key.
        size_t begin = at < line.size() ? at + 1 : at;
        while (begin < line.size() && line[begin] == '\t') {
            ++begin;
        }
        // The value runs up to the next tab or the line end, so "file=a b\tc" gives "a b", spaces
        // kept.
        const size_t end = line.find('\t', begin);
        value = line.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        return Status::Found;
    }
}

ScriptReader::Status ScriptReader::ToEndLine() {
    std::string line;
    for (;;) {
        const Status status = ReadLine(line);
        if (status != Status::Found) {
            return status == Status::ReadError ? ValueError() : status;
        }
        if (IsEndLine(line)) {
            return Status::Found;
        }
    }
}

ScriptReader::Status ScriptReader::NextIsEndLine(bool &isEnd) {
    const int64_t start = Position();
    std::string line;
    Status status = Status::Found;
    do {
        status = ReadLine(line);
    } while (status == Status::Found && Skipped(line));
    // The position is restored before any return, a read error included.
    Seek(start);
    if (status == Status::ReadError) {
        return ValueError();
    }
    isEnd = status == Status::Found && IsEndLine(line);
    return status;
}

} // namespace vrdn::ambrosk
