#pragma once
#include <span>
#include <string>
#include <string_view>

namespace rfcal {

// The three words of a batch command line: input file, command word, output
// file.
struct BatchRequest {
    std::string input;
    std::string word;
    std::string output;
};

// The program's arguments joined with single blanks, as one command text.
std::string JoinArguments(std::span<char *const> arguments);

// Splits a command text longer than 3 characters at its first and its last
// blank (after trimming blanks at both ends) and cleans each piece of leading
// "=" and blanks and of trailing line feeds, blanks and "]". A shorter text
// gives three empty pieces.
BatchRequest SplitCommandLine(std::string_view commandText);

// True for a name of a regular file that can be opened for reading.
bool FileExists(const std::string &name);

// The input exists and the word is "c3t5" in any letter case.
bool IsBatchRequest(const BatchRequest &request);

} // namespace rfcal
