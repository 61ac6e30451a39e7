#pragma once
#include <cstdint>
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

struct RunOptions {
    std::vector<std::pair<std::string, std::string>> env; // added or replaced environment variables
    std::uint64_t fileSizeLimit = 0;                      // when not 0, writes beyond this size fail (EFBIG)
};

// Runs `program` with `args` (without the program name) in `folder`, stdin
// from /dev/null, stdout and stderr captured.
ProgramResult RunProgram(const std::filesystem::path &program, const std::vector<std::string> &args,
                         const std::filesystem::path &folder, const RunOptions &options = {});

} // namespace vrdn::imagetools::testing
