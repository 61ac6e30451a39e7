/*
 * Reads parameter files line by line through a stack of include levels kept in the compiler state.
 * ReadParmLine reads from the current level and cuts comments and line ends. It then applies a
 * #line marker, pushes a file opened by OpenIncludeFile, or splits the line in place into tokens.
 * At the end of an included file it pops back to the level below. OpenRegularFile refuses anything
 * but a regular file.
 */
#include "ParmLineReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "ParseStatus.h"

namespace vrdn::sysparm {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// "#line N name": the counter follows the marker; a new name renames the level.
void TakeLineMarker(CompilerState &state, char *line) {
    char *fields[3] = {nullptr, nullptr, nullptr};
    int n = 0;
    for (char *p = line; *p != '\0' && n < 3;) {
        while (IsBlank(*p)) {
            ++p;
        }
        if (*p == '\0') {
            break;
        }
        fields[n++] = p;
        while (*p != '\0' && !IsBlank(*p)) {
            ++p;
        }
        if (*p != '\0') {
            *p++ = '\0';
        }
    }
    if (n < 3) {
        return; // not a marker of the preprocessor: a line without tokens
    }
    IncludeLevel &level = state.levels[state.depth];
    level.line = static_cast<uint32_t>(std::strtoul(fields[1], nullptr, 10)) - 1;
    const std::string name(fields[2], std::min(std::strlen(fields[2]), kMaxFileName));
    if (name != level.name) {
        level.name = name;
        if (level.line == 0) {
            state.ReportPrintf("#include %s", name.c_str());
        }
    }
}

std::string Slashed(std::string text) {
    for (char &c : text) {
        if (c == '\\') {
            c = '/';
        }
    }
    return text;
}
} // namespace

FileHandle OpenRegularFile(const std::string &path, bool noFollow) {
    // O_NONBLOCK keeps a FIFO open from waiting for a writer. It is cleared again once fstat shows
    // a regular file, so later reads block normally.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0));
    if (fd < 0) {
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FileHandle file(::fdopen(fd, "r"));
    // If fdopen fails, the descriptor is closed here because no FILE owns it.
    if (!file) {
        ::close(fd);
    }
    return file;
}

bool IsIncludeLine(const char *line) { return line != nullptr && std::strncmp(line, "#include", 8) == 0; }

FileHandle OpenIncludeFile(const char *line, const char *includingPath, std::string *opened) {
    if (includingPath == nullptr || !IsIncludeLine(line)) {
        return nullptr;
    }
    const char *first = std::strchr(line, '"');
    const char *last = std::strrchr(line, '"');
    if (first == nullptr || last <= first + 1) {
        return nullptr;
    }
    std::string folder = Slashed(includingPath);
    const auto slash = folder.rfind('/');
    // With no slash the folder is empty and the name is opened as given, relative to the working
    // directory. Example: cfg\main.prm including "sub\a.prm" opens cfg/sub/a.prm.
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
    if (!folder.empty() && folder == Slashed(includingPath)) {
        return nullptr; // the including path names a folder
    }
    const char *nameEnd = std::strchr(first + 1, '"');
    *opened = folder + Slashed(std::string(first + 1, nameEnd));
    return OpenRegularFile(*opened, false);
}

int ReadParmLine(CompilerState &state, TokenList &tokens, int *count, char *line, std::string *text,
                 const char *path) {
    *count = 0;
    text->clear();
    IncludeLevel &level = state.levels[state.depth];
    // Reads at most 1499 characters, so a longer line comes back in pieces over several calls. A
    // missing file or end of file in an included level closes it and returns READSTATUS_GOOD with
    // no tokens, so the caller keeps reading the including file; only at depth 0 is it the end.
    if (!level.file || std::fgets(line, static_cast<int>(kLineBytes), level.file.get()) == nullptr) {
        if (state.depth == 0) {
            return READSTATUS_EOF;
        }
        level.file.reset();
        --state.depth;
        return READSTATUS_GOOD;
    }
    line[std::strcspn(line, "\n")] = '\0';
    if (char *comment = std::strstr(line, "//"); comment != nullptr) {
        *comment = '\0';
    }
    const std::size_t length = std::strlen(line);
    // Strips the carriage return of a CRLF line end when no comment cut has already removed it.
    if (length > 0 && line[length - 1] == '\r') {
        line[length - 1] = '\0';
    }
    *text = line;
    if (std::strncmp(line, "#line", 5) == 0) {
        TakeLineMarker(state, line);
        return READSTATUS_GOOD;
    }
    if (IsIncludeLine(line)) {
        std::string opened;
        FileHandle file = OpenIncludeFile(line, path, &opened);
        // The include line is echoed before either error check, so any error report follows it.
        state.ReportPrintf("%s", line);
        if (!file) {
            state.ReportText("ERROR: cannot open #include file\n");
            return READSTATUS_INCLUDE_SYNTAX;
        }
        // The file is opened before the depth check, so on a too-deep include it is closed when
        // file goes out of scope.
        if (state.depth + 1 >= kIncludeLevels) {
            state.ReportText("ERROR: #include files nested too deep\n");
            return READSTATUS_INCLUDE_TOODEEP;
        }
        IncludeLevel &next = state.levels[++state.depth];
        next.file = std::move(file);
        next.name = opened.substr(0, kMaxFileName);
        next.line = 0;
        return READSTATUS_GOOD;
    }
    int n = 0;
    // Blanks are overwritten with zeros, so each token points into line as its own string. line
    // must outlive the tokens; text keeps the unsplit copy.
    for (char *p = line; *p != '\0';) {
        while (IsBlank(*p)) {
            *p++ = '\0';
        }
        if (*p == '\0') {
            break;
        }
        // A token beyond kMaxTokens discards every token of the line.
        if (n == kMaxTokens) {
            *count = 0;
            return READSTATUS_TOO_MANY_TOKENS;
        }
        tokens[static_cast<std::size_t>(n++)] = p;
        while (*p != '\0' && !IsBlank(*p)) {
            ++p;
        }
    }
    *count = n;
    return READSTATUS_GOOD;
}

} // namespace vrdn::sysparm
