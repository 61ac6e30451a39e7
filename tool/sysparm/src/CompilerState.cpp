/*
 * Holds the single compiler state and its report text: the area of image bytes, the include
 * levels, read counts and list positions, with resets between files and between calls.
 */
#include "CompilerState.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

namespace vrdn::sysparm {

CompilerState::CompilerState() : area(kAreaSize, 0) {
    for (auto &digits : imeiDigits) {
        // Each IMEI digit string starts as fourteen '0' characters and a terminator.
        std::memset(digits.data(), '0', 14);
        digits[14] = '\0';
    }
}

CompilerState &CompilerState::Instance() {
    static CompilerState state;
    return state;
}

std::mutex &CompilerState::Lock() {
    static std::mutex lock;
    return lock;
}

void CompilerState::ResetParseState(const char *fileName) {
    lists = ListPositions{};
    depth = 0;
    // A null name gives an empty name, and longer names keep their first 999 characters.
    levels[0].name.assign(fileName != nullptr ? fileName : "", 0,
                          fileName != nullptr ? std::min(std::strlen(fileName), kMaxFileName) : 0);
    for (std::size_t i = 1; i < kIncludeLevels; ++i) {
        levels[i].file.reset();
        levels[i].name = "(unknown)";
        levels[i].line = 0;
    }
    readCounts.fill(0);
    audioMarks = AudioRepeatMarks{};
}

void CompilerState::ReportPrintf(const char *format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf only measures and uses up args, so the second pass needs its own copy.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string message;
    // A format that produces nothing, or an error, still appends an empty line.
    if (length > 0) {
        message.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(message.data(), message.size(), format, again);
        message.resize(static_cast<std::size_t>(length));
    }
    va_end(again);
    ReportText(message);
}

void CompilerState::ReportText(const std::string &message) {
    report_ += message;
    report_ += '\n';
    hasReport_ = true;
}

void CompilerState::ClearReport() {
    report_.clear();
    report_.shrink_to_fit();
    hasReport_ = false;
}

// The pointer stays valid only until the report next changes.
char *CompilerState::ReportForHost() { return hasReport_ ? report_.data() : nullptr; }

void CompilerState::EndCall() {
    noFail = 0;
    verbosity = 0;
    firstReadProblem = ProblemRecord{};
    firstTokenProblem = ProblemRecord{};
}

} // namespace vrdn::sysparm
