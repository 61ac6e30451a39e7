#include "CompileSession.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "sorvind_sysparm.h"

// The preprocessor library keeps a few bytes per run for good.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions() {
    return "leak:libmcpp.so\n";
}

// The preprocessor library's name lookup calls memcmp with the length of the
// name looked up, past the end of a shorter stored name; the sanitizer's
// allocator may have no page mapped there (a SEGV after many compiles). Its
// non-strict memcmp compares byte by byte up to the first difference, which
// the terminating zero of the shorter name bounds: no read leaves either name,
// so the library needs no suppression.
extern "C" __attribute__((visibility("default"), used)) const char *__asan_default_options() {
    return "strict_memcmp=0";
}

namespace sysparm_test {

StdoutCapture::StdoutCapture(int descriptor) : descriptor_(descriptor) {
    std::fflush(stdout);
    std::fflush(stderr);
    char name[] = "/tmp/sysparm-stdout-XXXXXX";
    file_ = ::mkstemp(name);
    ::unlink(name);
    saved_ = ::dup(descriptor_);
    ::dup2(file_, descriptor_);
}

StdoutCapture::~StdoutCapture() {
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(saved_, descriptor_);
    ::close(saved_);
    ::close(file_);
}

std::string StdoutCapture::Text() const {
    std::fflush(stdout);
    std::fflush(stderr);
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    off_t at = 0;
    while ((n = ::pread(file_, buffer, sizeof buffer, at)) > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
    return text;
}

CompileSession::CompileSession() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir_.Path());
}

CompileSession::~CompileSession() { std::filesystem::current_path(previous_); }

std::filesystem::path CompileSession::Write(const std::string &name, const std::string &text) const {
    return dir_.WriteFile(name, text);
}

CompileSession::Outcome CompileSession::Compile(const std::string &source, int loadType, bool noFail) {
    return CompileFile(Write("source" + std::to_string(++serial_) + ".txt", source), loadType, noFail);
}

CompileSession::Outcome CompileSession::CompileFile(const std::filesystem::path &source, int loadType,
                                                    bool noFail) {
    const std::filesystem::path image = dir_.Path() / ("image" + std::to_string(++serial_) + ".bin");
    Outcome outcome;
    char *report = nullptr;
    {
        StdoutCapture capture;
        if (noFail) {
            static int anything = 1;
            TOOL_SetNoFail(&anything);
        }
        outcome.result = TOOL_ParseSystemParms(loadType, source.c_str(), image.c_str(), &report);
        outcome.stdoutText = capture.Text();
    }
    outcome.report = report != nullptr ? report : "";
    outcome.image = vrdn::testing::TempDir::ReadFile(image);
    return outcome;
}

uint16_t Le16(const std::string &bytes, std::size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes.at(at)) |
                                 (static_cast<uint8_t>(bytes.at(at + 1)) << 8));
}

uint32_t Le32(const std::string &bytes, std::size_t at) {
    return Le16(bytes, at) | (static_cast<uint32_t>(Le16(bytes, at + 2)) << 16);
}

} // namespace sysparm_test
