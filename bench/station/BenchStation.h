#pragma once
// One timed run of the station: phones plugged in together, timed until the
// last of them is done (state 8).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

struct StationRun {
    std::filesystem::path programFolder;
    std::filesystem::path comDir;
    int phones = 9;
    int firstPort = 11;
    uint64_t bytesPerSecond = 0;
    uint64_t paramAddress = 0;
    std::vector<uint8_t> paramBytes;
    std::chrono::seconds limit{600};
};

struct StationResult {
    bool allDone = false;
    std::chrono::duration<double> elapsed{};
    std::string failure; // the first slot that did not end done
};

StationResult RunStation(const StationRun &run);

} // namespace bench
