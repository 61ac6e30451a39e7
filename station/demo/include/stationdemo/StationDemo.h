#pragma once
// The demo run: the main dialog as tarrowin builds it, "Start", the phones
// plugged in through a start file, a wait until every slot is done or
// failed (with progress lines meanwhile, when asked), one line per slot,
// the picture of the grid, and "Exit".

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace vrdn::stationdemo {

struct DemoOptions {
    std::filesystem::path programFolder;
    std::filesystem::path startFile; // created once monitoring: the phones' signal
    std::filesystem::path grab;      // where the picture goes; empty: none
    std::chrono::seconds limit{300};
    std::FILE *progress = nullptr; // stage changes and progress figures; null: none
    // On a screen: how long the finished grid stays up before "Exit".
    // Closing the window ends the wait, and the run, at once.
    std::chrono::seconds linger{0};
};

struct DemoResult {
    bool started = false;
    bool allDone = false;
    std::vector<std::string> lines; // "DIAG1 COM11: done", "DIAG3 COM13: F2500"
};

// Needs a QApplication.
DemoResult RunDemo(const DemoOptions &options);

} // namespace vrdn::stationdemo
