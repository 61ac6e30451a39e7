#pragma once
// The flash loader of an orchestrated phone: the flash-loader phone side,
// with a failure armed for the n-th request of chosen message ids. The host
// sends a request only after the phone's last reply, so the first bytes that
// come while the phone waits for a request carry its id.

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "phonesim/FlashLoaderPhone.h"
#include "phonesim/PhoneSide.h"

namespace vrdn::phonesim {

struct OrchestratorStepFault {
    std::vector<uint16_t> ids;
    unsigned occurrence = 1; // from 1
    FlashLoaderFaults faults;
    // Instead: once that request's exchange is over, the phone drops the line
    // after this delay (the host's next write fails).
    bool dropAfterExchange = false;
    std::chrono::milliseconds dropDelay{0};
};

class OrchestratorFlashLoaderSide : public PhoneSide {
public:
    OrchestratorFlashLoaderSide(std::shared_ptr<FlashLoaderPhone> phone,
                                std::vector<OrchestratorStepFault> faults);

    ~OrchestratorFlashLoaderSide() override;

    void OnConnect(Link &link) override { phone_->OnConnect(link); }
    void OnBytes(const uint8_t *data, size_t size, Link &link) override;
    void OnDisconnect() override { phone_->OnDisconnect(); }

    const std::shared_ptr<FlashLoaderPhone> &Phone() const { return phone_; }
    // Requests seen by id, in order.
    std::vector<uint16_t> Requests() const;

private:
    void Forward(const uint8_t *data, size_t size, Link &link);
    void OnRequestId(uint16_t id);

    std::shared_ptr<FlashLoaderPhone> phone_;
    std::vector<OrchestratorStepFault> faults_;
    std::vector<unsigned> seen_;
    std::vector<uint8_t> held_; // a request's first byte, waiting for its second
    const OrchestratorStepFault *dropPending_ = nullptr;
    std::thread dropper_;
    mutable std::mutex mutex_;
    std::vector<uint16_t> requests_;
};

} // namespace vrdn::phonesim
