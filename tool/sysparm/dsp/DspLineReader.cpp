/*
 * Reads a DSP patch file one line at a time into a 200-byte buffer, trims line ends and "//"
 * comments, then either opens an include or splits the line in place into token pointers. Start
 * makes the opened patch level 0 and keeps its path, which every OpenIncludeFile call gets, also
 * for nested includes. Read always reads the deepest open level and drops one level at its end, so
 * an include's lines come before the rest of the file that includes it. Tokens point into line_
 * and change at the next Read.
 */
#include "DspLineReader.h"

#include <cstring>

#include "ParmLineReader.h"
#include "ParseStatus.h"

namespace vrdn::sysparm {

// Closing first drops any include levels left open by an earlier parse.
void DspLineReader::Start(FileHandle file, const std::string &path) {
    CloseAll();
    levels_[0] = std::move(file);
    topPath_ = path;
}

void DspLineReader::CloseAll() {
    for (FileHandle &level : levels_) {
        level.reset();
    }
    depth_ = 0;
}

int DspLineReader::Include(const char *line) {
    std::string opened;
    FileHandle file = OpenIncludeFile(line, topPath_.c_str(), &opened);
    if (!file) {
        report_.Add("%s", "ERROR: cannot open #include file\n");
        return READSTATUS_INCLUDE_SYNTAX;
    }
    // The depth is checked after the open; when it fails, the new file closes as its handle leaves
    // scope.
    if (depth_ + 1 >= kIncludeLevels) {
        report_.Add("%s", "ERROR: #include files nested too deep\n");
        return READSTATUS_INCLUDE_TOODEEP;
    }
    levels_[++depth_] = std::move(file);
    return READSTATUS_GOOD;
}

// Separators are overwritten with zeros, so each token is a zero-terminated string inside line_.
// Quotes only separate: "a b" gives two tokens. A 21st token fails the whole line and reports a
// count of 0.
int DspLineReader::Split(DspTokens &tokens, int *count) {
    const auto separator = [](char c) { return c == ' ' || c == '\t' || c == '"'; };
    std::size_t n = 0;
    for (char *p = line_.data(); *p != '\0';) {
        while (separator(*p)) {
            *p++ = '\0';
        }
        if (*p == '\0') {
            break;
        }
        if (n == kDspMaxTokens) {
            *count = 0;
            return READSTATUS_TOO_MANY_TOKENS;
        }
        tokens[n++] = p;
        while (*p != '\0' && !separator(*p)) {
            ++p;
        }
    }
    *count = static_cast<int>(n);
    return READSTATUS_GOOD;
}

int DspLineReader::Read(DspTokens &tokens, int *count) {
    *count = 0;
    FileHandle &level = levels_[depth_];
    // At the end of an include, the level is closed and GOOD comes back with no tokens, so the
    // caller reads on in the parent file.
    if (!level || std::fgets(line_.data(), static_cast<int>(line_.size()), level.get()) == nullptr) {
        if (depth_ == 0) {
            return READSTATUS_EOF;
        }
        level.reset();
        --depth_;
        return READSTATUS_GOOD;
    }
    // fgets keeps at most 199 characters; the rest of a longer line comes back at the next Read as
    // a line of its own.
    if (char *feed = std::strrchr(line_.data(), '\n'); feed != nullptr) {
        *feed = '\0';
    }
    if (const std::size_t length = std::strlen(line_.data()); length > 0 && line_[length - 1] == '\r') {
        line_[length - 1] = '\0';
    }
    // A "//" ends the line anywhere, even inside quotes.
    if (char *comment = std::strstr(line_.data(), "//"); comment != nullptr) {
        *comment = '\0';
    }
    if (IsIncludeLine(line_.data())) {
        return Include(line_.data());
    }
    return Split(tokens, count);
}

} // namespace vrdn::sysparm
