#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "vrdn/testing/TempDir.h"

namespace sysparm_test {

// Sends descriptor 1 (or another one, such as 2) into a file until
// destroyed (stdio flushed both sides).
class StdoutCapture {
public:
    explicit StdoutCapture(int descriptor = 1);
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;
    std::string Text() const;

private:
    int descriptor_ = 1;
    int saved_ = -1;
    int file_ = -1;
};

// A temp folder made the current folder for the life of the session, with
// helpers to compile a source text through the exported interface.
class CompileSession {
public:
    CompileSession();
    ~CompileSession();

    struct Outcome {
        int result = -1;
        std::string report; // empty when the library reported nothing
        std::string image;  // the written image file, empty when none
        std::string stdoutText;
    };

    std::filesystem::path Write(const std::string &name, const std::string &text) const;
    Outcome Compile(const std::string &source, int loadType = 1, bool noFail = false);
    Outcome CompileFile(const std::filesystem::path &source, int loadType = 1, bool noFail = false);
    const std::filesystem::path &Folder() const { return dir_.Path(); }

private:
    vrdn::testing::TempDir dir_;
    std::filesystem::path previous_;
    int serial_ = 0;
};

uint16_t Le16(const std::string &bytes, std::size_t at);
uint32_t Le32(const std::string &bytes, std::size_t at);

} // namespace sysparm_test
