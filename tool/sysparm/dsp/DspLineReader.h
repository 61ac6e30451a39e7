#pragma once
#include <array>
#include <cstddef>
#include <string>

#include "CompilerState.h"
#include "DspReport.h"

namespace vrdn::sysparm {

inline constexpr std::size_t kDspMaxTokens = 20;
using DspTokens = std::array<char *, kDspMaxTokens>;

// Lines of a DSP patch file and its includes: at most 199 characters, cut at
// the last line feed, a trailing carriage return and the first "//", split at
// blanks, tabs and double quotes. Include files are found beside the top
// patch file, also when nested; eight levels at most.
class DspLineReader {
public:
    explicit DspLineReader(DspReport &report) : report_(report) {}

    // Makes an opened patch file level 0; path names the folder of includes.
    void Start(FileHandle file, const std::string &path);
    void CloseAll();
    // A READSTATUS; tokens point into the reader's line until the next read.
    int Read(DspTokens &tokens, int *count);

private:
    int Include(const char *line);
    int Split(DspTokens &tokens, int *count);

    DspReport &report_;
    std::array<FileHandle, kIncludeLevels> levels_{};
    std::size_t depth_ = 0;
    std::string topPath_;
    std::array<char, 200> line_{};
};

} // namespace vrdn::sysparm
