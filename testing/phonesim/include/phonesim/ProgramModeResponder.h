#pragma once
// A phone running its program: it accepts exactly the download-mode
// handshake 04 00 00 00; any other byte is a violation. After the handshake
// it calls onHandshake (a scenario re-enumerates it in boot ROM there).

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "phonesim/PhoneSide.h"

namespace vrdn::phonesim {

class ProgramModeResponder : public PhoneSide {
public:
    static constexpr uint8_t kHandshake[] = {0x04, 0x00, 0x00, 0x00};
    static constexpr const char *kAcceptedNote = "handshake accepted";

    explicit ProgramModeResponder(std::function<void()> onHandshake = {});

    void OnBytes(const uint8_t *data, size_t size, Link &link) override;
    int Handshakes() const;

private:
    mutable std::mutex mutex_;
    std::function<void()> onHandshake_;
    std::vector<uint8_t> pending_;
    int handshakes_ = 0;
};

} // namespace vrdn::phonesim
