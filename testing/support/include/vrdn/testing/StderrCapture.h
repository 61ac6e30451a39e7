#pragma once
#include <string>

namespace vrdn::testing {

// Sends the process's stderr (descriptor 2) into memory until it goes out of
// scope; stdio's stderr is flushed on both sides.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    // Everything written to descriptor 2 so far.
    std::string Text() const;

private:
    int saved_ = -1;
    int memory_ = -1;
};

} // namespace vrdn::testing
