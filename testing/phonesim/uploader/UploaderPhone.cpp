/*
 * Plays the phone in the application uploader's exchange, one byte at a time, under a mutex it
 * shares with the Image and Rates accessors. OnBytes hands each byte to the handler for the
 * current state: requests while Ready, image bytes while Image, one last speed code while
 * AfterImage, and a violation for anything once Done. A speed code is answered only after the
 * host's line shows the code's rate, read through the descriptor taken at connect. Each answered
 * change logs the host rate actually seen. The greeting thread started on connect sends the
 * heartbeat and is stopped on disconnect.
 */
#include "phonesim/UploaderPhone.h"

#include <cstdio>

#include "phonesim/HostLine.h"
#include "phonesim/Journal.h"

namespace vrdn::phonesim {

namespace {
// The phone's own rate table, by speed code.
constexpr uint32_t kRates[] = {110,   300,    1200,   2400,   4800,   9600,    19200,   28800,  38400,
                               57600, 115200, 230400, 460800, 921600, 1228800, 1843200, 3686400};
constexpr uint8_t kFirstSpeedRequest = 0x30;
// The 17 rates give speed bytes 0x30 through 0x40, and 0x30 + 10 asks for 115200.
constexpr uint8_t kLastSpeedRequest = kFirstSpeedRequest + sizeof(kRates) / sizeof(kRates[0]) - 1;
// The host switches right after its request; "<" shares its byte with code
// 12, so a request that may be either is a speed change only if the host
// switches within this time.
constexpr auto kSwitchTime = std::chrono::milliseconds(2000);
// A byte that must be a speed code waits up to kSwitchTime. The image request byte, which may also
// mean code 12 (460800), waits only this long before it is taken as a request.
constexpr auto kAmbiguousSwitchTime = std::chrono::milliseconds(400);
} // namespace

// Without a running driver there is no greeting and no request, so the phone starts out taking
// image bytes.
UploaderPhone::UploaderPhone(Behaviour behaviour)
    : behaviour_(behaviour), state_(behaviour.heartbeat ? State::Ready : State::Image) {}

void UploaderPhone::OnConnect(Link &link) {
    // Kept so that TakeSpeedCode can read the host's line settings from the reader thread.
    lineFd_ = LineDescriptorOf(link);
    if (behaviour_.heartbeat) {
        greeting_.Start(link, lineFd_, {kHeartbeat}, behaviour_.pause);
    }
}

void UploaderPhone::OnDisconnect() { greeting_.Stop(); }

void UploaderPhone::OnBytes(const uint8_t *data, size_t size, Link &link) {
    std::lock_guard hold(mutex_);
    // A state change made by one byte applies to the next byte of the same chunk, so one chunk may
    // hold a request followed by image bytes.
    for (size_t i = 0; i < size; ++i) {
        switch (state_) {
        case State::Ready:
            OnRequest(data[i], link);
            break;
        case State::Image:
            TakeImageByte(data[i], link);
            break;
        case State::AfterImage:
            // mustSwitch is true here, so even a byte outside the speed range counts as taken
            // after its violation, and it ends the exchange.
            if (TakeSpeedCode(data[i], link, true)) {
                state_ = State::Done;
            }
            break;
        case State::Done:
            link.Record().Violation("byte after the exchange ended: " + Journal::Hex(data + i, 1));
            break;
        }
    }
}

void UploaderPhone::OnRequest(uint8_t byte, Link &link) {
    // Every byte except 0x3C is taken as a speed code that must switch. 0x3C is tried first as
    // code 12 and becomes an image request only if the line does not move to 460800 in time.
    if (TakeSpeedCode(byte, link, byte != kImageRequest)) {
        return;
    }
    if (byte == kImageRequest) {
        link.Record().Note("image request");
        state_ = State::Image;
        return;
    }
    link.Record().Violation("unknown request " + Journal::Hex(&byte, 1));
}

bool UploaderPhone::TakeSpeedCode(uint8_t byte, Link &link, bool mustSwitch) {
    if (byte < kFirstSpeedRequest || byte > kLastSpeedRequest) {
        if (mustSwitch) {
            link.Record().Violation("not a speed request: " + Journal::Hex(&byte, 1));
        }
        // When the switch was required, an out-of-range byte still reports as taken, so the caller
        // does nothing further with it.
        return mustSwitch;
    }
    const int code = byte - kFirstSpeedRequest;
    const uint32_t rate = kRates[code];
    // Without a required switch, a code for the rate already in use cannot be a speed change. For
    // example, 0x3C while the phone side is at 460800 is an image request at once.
    if (!mustSwitch && rate == rate_) {
        return false; // the line already runs at that rate: a request
    }
    const bool switched = WaitForHostLine(
        lineFd_, [rate](const HostLineSettings &line) { return line.rate == rate; },
        mustSwitch ? kSwitchTime : kAmbiguousSwitchTime);
    // An ambiguous byte with no switch is left to the caller. A required code with no switch is
    // still logged and answered below, together with a violation.
    if (!switched && !mustSwitch) {
        return false;
    }
    const auto line = ReadHostLine(lineFd_);
    // 0 is logged when the host's line settings cannot be read.
    const uint32_t seen = line ? line->rate : 0;
    rates_.push_back(seen);
    char note[64];
    std::snprintf(note, sizeof(note), "speed code %d, host at %u", code, seen);
    link.Record().Note(note);
    if (!switched) {
        link.Record().Violation("host did not switch to " + std::to_string(rate));
    }
    // The phone side follows the requested rate even when the host did not, and the same-rate
    // check above compares against this value.
    rate_ = rate;
    // The answer byte comes from the behaviour, so a phone can be set to answer with something
    // other than 0x92.
    link.Send(&behaviour_.speedAnswer, 1);
    return true;
}

void UploaderPhone::TakeImageByte(uint8_t byte, Link &link) {
    image_.push_back(byte);
    // The size check runs only after a push, so an imageSize of 0 completes on the first byte.
    if (image_.size() < behaviour_.imageSize) {
        return;
    }
    link.Record().Note("image complete");
    if (behaviour_.heartbeatAfterImage) {
        state_ = State::AfterImage;
        // The heartbeat after the image moves the phone to AfterImage, where it takes exactly one
        // more speed code.
        link.Send(&kHeartbeat, 1);
    } else {
        state_ = State::Done;
    }
}

std::vector<uint8_t> UploaderPhone::Image() const {
    std::lock_guard hold(mutex_);
    return image_;
}

std::vector<uint32_t> UploaderPhone::Rates() const {
    std::lock_guard hold(mutex_);
    return rates_;
}

} // namespace vrdn::phonesim
