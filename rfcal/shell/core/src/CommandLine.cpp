/*
 * Turns the program's arguments into a batch request. It joins them with single spaces, splits at
 * the first and last space, and trims each piece. A request counts as batch only when its input
 * file opens and its word is "c3t5" in any case; otherwise the editor runs.
 */
#include "rfcal/CommandLine.h"

#include "rfcal/CalibInputFile.h"

#include <algorithm>
#include <cctype>

namespace rfcal {
namespace {

constexpr std::size_t kShortestRequest = 4; // 3 characters or fewer open the editor
constexpr std::string_view kConvertWord = "c3t5";

// Drops leading '=' and spaces and trailing newlines, spaces and ']': "=in.bin]" gives "in.bin",
// and all-blank gives empty.
std::string Clean(std::string_view piece) {
    const std::size_t first = piece.find_first_not_of("= ");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = piece.find_last_not_of("\n ]");
    if (last == std::string_view::npos || last < first) {
        return {};
    }
    return std::string(piece.substr(first, last - first + 1));
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::string JoinArguments(std::span<char *const> arguments) {
    std::string text;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) {
            text += ' ';
        }
        text += arguments[i] != nullptr ? arguments[i] : "";
    }
    return text;
}

// "a.bin b.bin c3t5" splits into "a.bin", " b.bin" and " c3t5", cleaned to three pieces. A middle
// holding more spaces stays one piece, and a single piece fills only the last field.
BatchRequest SplitCommandLine(std::string_view commandText) {
    if (commandText.size() < kShortestRequest) {
        return {};
    }
    std::string_view text = commandText;
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    const std::size_t first = text.find(' ');
    if (first == std::string_view::npos) {
        // With no space the first two fields stay empty.
        return BatchRequest{{}, {}, Clean(text)};
    }
    const std::size_t last = text.rfind(' ');
    return BatchRequest{Clean(text.substr(0, first)), Clean(text.substr(first, last - first)),
                        Clean(text.substr(last))};
}

bool FileExists(const std::string &name) {
    CalibInputFile file;
    // A file counts as existing only if it can be opened for reading.
    return file.Open(name);
}

bool IsBatchRequest(const BatchRequest &request) {
    return FileExists(request.input) && EqualsIgnoringCase(request.word, kConvertWord);
}

} // namespace rfcal
