/*
 * Reads one line per call, byte by byte, keeping at most 1025 characters, and reports it as a
 * line, the end of the list or too long.
 */
#include "ListFileReader.h"

namespace vrdn::fexmo {

ListFileReader::Result ListFileReader::Next(std::string &line) {
    // Enough to tell a too-long line even behind a carriage return.
    constexpr std::size_t kKept = kMaxLineLength + 2;
    line.clear();
    bool any = false;
    bool cut = false;
    int c = 0;
    while ((c = std::getc(list_)) != EOF) {
        any = true;
        if (c == '\n') {
            break;
        }
        // Bytes beyond kKept are read but dropped, so the next call starts after this line's feed.
        if (line.size() < kKept) {
            line.push_back(static_cast<char>(c));
        } else {
            cut = true;
        }
    }
    // End comes only when not a single byte was read; an empty line still gives Line.
    if (!any) {
        return Result::End;
    }
    if (!cut && !line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    // For example, 1023 characters then "\r\n" keep 1024 bytes, lose the '\r' and give Line, while
    // 1024 characters give TooLong.
    if (cut || line.size() > kMaxLineLength) {
        return Result::TooLong;
    }
    if (const std::size_t nul = line.find('\0'); nul != std::string::npos) {
        line.resize(nul);
    }
    return Result::Line;
}

} // namespace vrdn::fexmo
