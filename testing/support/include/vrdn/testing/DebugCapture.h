#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vrdn::testing {

// Takes the process-wide debug sink for its lifetime and keeps every text
// passed to DebugOutput, one entry per call; restores the default after.
class DebugCapture {
public:
    DebugCapture();
    ~DebugCapture();
    DebugCapture(const DebugCapture &) = delete;
    DebugCapture &operator=(const DebugCapture &) = delete;

    std::vector<std::string> Calls() const;
    // All calls joined.
    std::string Text() const;

private:
    struct Store {
        mutable std::mutex lock;
        std::vector<std::string> calls;
    };
    std::shared_ptr<Store> store_;
};

} // namespace vrdn::testing
