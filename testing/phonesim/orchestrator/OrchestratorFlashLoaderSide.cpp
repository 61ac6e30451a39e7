/*
 * Sits between the transport and a FlashLoaderPhone. It passes bytes through and reads each new
 * request's two-byte little-endian id. When an id matches a step fault for the configured time, it
 * either changes the phone's faults at once or arms a line drop. The drop fires on a separate
 * thread once the phone waits for a request again. Request ids are recorded under a mutex so other
 * threads can read them through Requests.
 */
#include "phonesim/OrchestratorFlashLoaderSide.h"

#include "vrdn/formats/ByteOrder.h"

#include <chrono>

namespace vrdn::phonesim {

// seen_ holds one match counter per fault, in the same order as faults_.
OrchestratorFlashLoaderSide::OrchestratorFlashLoaderSide(std::shared_ptr<FlashLoaderPhone> phone,
                                                         std::vector<OrchestratorStepFault> faults)
    : phone_(std::move(phone)), faults_(std::move(faults)), seen_(faults_.size(), 0) {}

// A std::thread that is still joinable when destroyed calls std::terminate, so any armed dropper
// is joined here.
OrchestratorFlashLoaderSide::~OrchestratorFlashLoaderSide() {
    if (dropper_.joinable()) {
        dropper_.join();
    }
}

std::vector<uint16_t> OrchestratorFlashLoaderSide::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void OrchestratorFlashLoaderSide::OnRequestId(uint16_t id) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(id);
    }
    for (size_t i = 0; i < faults_.size(); ++i) {
        const OrchestratorStepFault &fault = faults_[i];
        bool matches = false;
        for (uint16_t wanted : fault.ids) {
            matches = matches || wanted == id;
        }
        // Every match of fault i is counted, but only the match whose count equals occurrence
        // fires. For example, occurrence 2 fires on the second matching request and never again.
        if (matches && ++seen_[i] == fault.occurrence) {
            if (fault.dropAfterExchange) {
                dropPending_ = &fault;
            } else {
                phone_->SetFaults(fault.faults);
            }
        }
    }
}

void OrchestratorFlashLoaderSide::OnBytes(const uint8_t *data, size_t size, Link &link) {
    if (size == 0) {
        return;
    }
    Forward(data, size, link);
    // The armed exchange is over: the line goes after the delay.
    if (dropPending_ && held_.empty() && phone_->WaitForRequest(std::chrono::milliseconds(0)) &&
        !dropper_.joinable()) {
        // Clearing dropPending_ and checking dropper_.joinable() above keep this to at most one
        // dropper thread per side.
        const std::chrono::milliseconds delay = dropPending_->dropDelay;
        dropPending_ = nullptr;
        dropper_ = std::thread([&link, delay] {
            std::this_thread::sleep_for(delay);
            link.Disconnect();
        });
    }
}

void OrchestratorFlashLoaderSide::Forward(const uint8_t *data, size_t size, Link &link) {
    // A new request starts only when nothing is held and the phone is waiting for one. Its bytes
    // are held until the two id bytes have arrived, so an id split across reads is still seen.
    const bool waiting = held_.empty() && phone_->WaitForRequest(std::chrono::milliseconds(0));
    if (!held_.empty() || waiting) {
        held_.insert(held_.end(), data, data + size);
        if (held_.size() < 2) {
            return;
        }
        OnRequestId(formats::LoadLe16(held_.data()));
        std::vector<uint8_t> bytes;
        // Swapping empties held_ before the phone sees the bytes, so the next request starts
        // fresh. For example, reads of 1 and then 5 bytes reach the phone as one 6-byte piece.
        bytes.swap(held_);
        phone_->OnBytes(bytes.data(), bytes.size(), link);
        return;
    }
    phone_->OnBytes(data, size, link);
}

} // namespace vrdn::phonesim
