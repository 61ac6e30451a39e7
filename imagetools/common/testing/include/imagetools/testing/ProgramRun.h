#pragma once
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vrdn::imagetools::testing {

struct ProgramResult {
    int status = -1; // exit status (0 to 255), or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs `program` with `args` (without the program name) in `folder`, stdin
// from /dev/null, stdout and stderr captured; `env` adds or replaces
// environment variables.
ProgramResult RunProgram(const std::filesystem::path &program, const std::vector<std::string> &args,
                         const std::filesystem::path &folder,
                         const std::vector<std::pair<std::string, std::string>> &env = {});

} // namespace vrdn::imagetools::testing
