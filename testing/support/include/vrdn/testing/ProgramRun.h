#pragma once
// Runs a built program the way a user does and keeps what it printed.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vrdn::testing {

// Every field has a default, so callers name only what they need.
struct RunOptions {
    // Added to or replacing this process's environment.
    std::vector<std::pair<std::string, std::string>> env{};
    // When not 0, writes beyond this size fail (EFBIG) rather than kill.
    std::uint64_t fileSizeLimit = 0;
    // The program's stdin, read to its end.
    std::string input{};
    // Working folder; empty keeps this process's.
    std::filesystem::path folder{};
    // Then the program and its process group are killed.
    std::chrono::milliseconds limit = std::chrono::seconds(60);
};

struct ProgramResult {
    int status = -1;       // exit status (0 to 255), or -1 when the program did not exit on its own
    int signal = 0;        // the signal that ended it, else 0
    bool timedOut = false; // killed (SIGKILL) at the limit
    std::string out;
    std::string err;
    double seconds = 0;    // wall clock, start to end
    double cpuSeconds = 0; // user + system time of the program
    long peakRssKiB = 0;
};

// Runs program with args (argv[0] is the program path) in a process group of
// its own; its other descriptors are closed, its signal handling is the
// default. Status 127 means the program could not be started.
ProgramResult RunProgram(const std::filesystem::path &program, const std::vector<std::string> &args,
                         const RunOptions &options = {});

} // namespace vrdn::testing
