#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unistd.h>
#include <vector>

#include "vrdn/platform/debug.h"
#include "vrdn/platform/file.h"

namespace vrdn::platform {

namespace {

constexpr size_t kFormatBuffer = 1024;

std::mutex gSinkLock;
std::shared_ptr<const testing::DebugSink> gSink; // guarded by gSinkLock

std::shared_ptr<const testing::DebugSink> CurrentSink() {
    std::lock_guard<std::mutex> hold(gSinkLock);
    return gSink;
}

bool DebugEnabled() {
    const char *value = std::getenv("VRDN_DEBUG");
    return value && std::strcmp(value, "1") == 0;
}

// One write per call where the descriptor takes it whole, so lines of several
// threads do not interleave. A trace that cannot be written has nowhere to go.
void WriteStderr(std::string_view text) { (void)WriteAll(STDERR_FILENO, text); }

} // namespace

void DebugOutput(const char *text) {
    if (!text)
        return;
    // The sink is called outside the lock, so a sink may itself trace.
    if (auto sink = CurrentSink()) {
        (*sink)(text);
        return;
    }
    if (DebugEnabled())
        WriteStderr(text);
}

void DebugOutputF(const char *format, ...) {
    if (!format)
        return;
    char fixed[kFormatBuffer];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(fixed, sizeof fixed, format, args);
    va_end(args);
    if (n < 0)
        return;
    if (static_cast<size_t>(n) < sizeof fixed) {
        DebugOutput(fixed);
        return;
    }
    std::vector<char> large(static_cast<size_t>(n) + 1);
    va_start(args, format);
    std::vsnprintf(large.data(), large.size(), format, args);
    va_end(args);
    DebugOutput(large.data());
}

namespace testing {

void SetDebugSink(DebugSink sink) {
    auto next = sink ? std::make_shared<const DebugSink>(std::move(sink)) : nullptr;
    std::lock_guard<std::mutex> hold(gSinkLock);
    gSink = std::move(next);
}

} // namespace testing

} // namespace vrdn::platform
