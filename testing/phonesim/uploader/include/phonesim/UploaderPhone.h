#pragma once
// The phone side of the application uploader's exchange. A phone whose
// flash driver runs greets with 0xF0 once the host has set up its line and
// then takes one request at a time: "<" (0x3C) for an image, or a speed
// code + 0x30, answered with 0x92 once the host has switched to the code's
// rate. A phone without a running driver (no greeting) takes the bytes as
// the image at once. The image is swallowed and kept; a phone that greets
// after the image (0xF0) then takes one more speed change.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

#include "phonesim/GreetingThread.h"
#include "phonesim/PhoneSide.h"

namespace vrdn::phonesim {

class UploaderPhone : public PhoneSide {
public:
    static constexpr uint8_t kHeartbeat = 0xF0;
    static constexpr uint8_t kImageRequest = 0x3C;
    static constexpr uint8_t kSpeedChangeDone = 0x92;

    struct Behaviour {
        bool heartbeat = true;           // the driver runs and greets
        size_t imageSize = 0;            // bytes the phone takes as the image
        bool heartbeatAfterImage = true; // 0xF0 once the image is in
        uint8_t speedAnswer = kSpeedChangeDone;
        std::chrono::milliseconds pause{150};
    };

    explicit UploaderPhone(Behaviour behaviour);

    void OnConnect(Link &link) override;
    void OnBytes(const uint8_t *data, size_t size, Link &link) override;
    void OnDisconnect() override;

    std::vector<uint8_t> Image() const;
    // The host rates seen after each speed change, in order.
    std::vector<uint32_t> Rates() const;

private:
    enum class State { Ready, Image, AfterImage, Done };
    void OnRequest(uint8_t byte, Link &link);
    // True when byte was taken as a speed code (and answered).
    bool TakeSpeedCode(uint8_t byte, Link &link, bool mustSwitch);
    void TakeImageByte(uint8_t byte, Link &link);

    Behaviour behaviour_;
    int lineFd_ = -1; // set on connect, used on the reader thread
    GreetingThread greeting_;
    mutable std::mutex mutex_;
    State state_;
    std::vector<uint8_t> image_;
    std::vector<uint32_t> rates_;
    uint32_t rate_ = 115200; // the phone's own side of the line
};

} // namespace vrdn::phonesim
