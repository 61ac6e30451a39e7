#pragma once
// A phone side that follows an expect/reply script: each step waits for
// exactly its bytes, then sends its reply. Anything else is a violation.

#include <cstdint>
#include <mutex>
#include <vector>

#include "phonesim/PhoneSide.h"

namespace vrdn::phonesim {

class ScriptResponder : public PhoneSide {
public:
    struct Step {
        std::vector<uint8_t> expect; // empty: reply at once (on connect or after the previous step)
        std::vector<uint8_t> reply;
    };

    explicit ScriptResponder(std::vector<Step> steps);

    void OnConnect(Link &link) override;
    void OnBytes(const uint8_t *data, size_t size, Link &link) override;
    // True when every step has been met.
    bool Done() const;

private:
    void SendDueReplies(Link &link);

    mutable std::mutex mutex_;
    std::vector<Step> steps_;
    size_t step_ = 0;
    std::vector<uint8_t> pending_;
};

} // namespace vrdn::phonesim
