#pragma once
// A program left running while the test goes on (a simulated phone program,
// or a console program that waits), its output kept in files, ended by a
// signal of the test's choice.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "vrdn/testing/TempDir.h"

namespace vrdn::console::testing {

class BackgroundProgram {
public:
    // Starts program with args in folder (empty: this process's), with env
    // added to this process's environment, in a process group of its own.
    BackgroundProgram(const std::filesystem::path &program, const std::vector<std::string> &args,
                      const std::vector<std::pair<std::string, std::string>> &env = {},
                      const std::filesystem::path &folder = {});
    // Kills what still runs.
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram &) = delete;
    BackgroundProgram &operator=(const BackgroundProgram &) = delete;

    bool Started() const { return pid_ > 0; }
    // True once stdout holds text, false after limit (or when it ended
    // without it).
    bool WaitForOutput(const std::string &text, std::chrono::milliseconds limit);
    void Signal(int signal) const;
    // Waits at most limit for the end; true when it ended.
    bool Wait(std::chrono::milliseconds limit);

    // After Wait: the exit status (-1 when a signal ended it) and the signal.
    int Status() const { return status_; }
    int EndSignal() const { return signal_; }
    std::string Out() const;
    std::string Err() const;

private:
    bool Reap(bool block);

    vrdn::testing::TempDir files_;
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = -1;
    int signal_ = 0;
};

} // namespace vrdn::console::testing
