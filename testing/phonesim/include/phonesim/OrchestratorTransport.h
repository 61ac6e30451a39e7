#pragma once
// The orchestrator's pty phone: like PtyTransport, published as COMn in a COM
// folder, with two additions for whole-phone runs: a paced link (the phone
// takes the host's bytes at a set rate, so the host's writes wait as on a
// real line) and a journal that may skip the raw bytes, so nine phones that
// receive large images keep only what their phone sides keep.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "phonesim/ComEntry.h"
#include "phonesim/Journal.h"
#include "phonesim/Link.h"
#include "phonesim/PhoneSide.h"

namespace vrdn::phonesim {

class OrchestratorTransport : public Link {
public:
    static constexpr const char *kPhoneDescription = kPhoneComDescription;

    struct Options {
        // Host-to-phone bytes per second; 0 takes them as fast as they come.
        uint64_t bytesPerSecond = 0;
        // Keep every received byte in the journal.
        bool keepRawBytes = true;
    };

    OrchestratorTransport(std::shared_ptr<PhoneSide> side, Options options);
    ~OrchestratorTransport() override;
    OrchestratorTransport(const OrchestratorTransport &) = delete;
    OrchestratorTransport &operator=(const OrchestratorTransport &) = delete;

    bool Open();
    bool Publish(const std::filesystem::path &comDir, int number,
                 const std::string &description = kPhoneDescription);
    void Unpublish();
    void HangUp();
    bool HungUp() const { return hungUp_.load(); }
    const std::string &SlavePath() const { return slavePath_; }
    // Our own descriptor of the line (its settings are the host's).
    int SlaveDescriptor() const { return slave_; }
    uint64_t BytesReceived() const { return received_.load(); }

    void Send(const uint8_t *data, size_t size) override;
    using Link::Send;
    void Disconnect() override;
    Journal &Record() override { return journal_; }

private:
    void ReaderLoop();
    void CloseAll();
    // Sleeps until the paced link allows more bytes; returns how many.
    size_t Allowance(size_t wanted);

    std::shared_ptr<PhoneSide> side_;
    Options options_;
    Journal journal_;
    int master_ = -1;
    int slave_ = -1;
    int wakeFd_ = -1;
    std::string slavePath_;
    std::filesystem::path entry_;
    std::atomic<bool> hungUp_{false};
    std::atomic<bool> disconnectRequested_{false};
    std::atomic<uint64_t> received_{0};
    std::mutex writeMutex_;
    std::thread reader_;
    // The paced link's clock: when the bytes so far are due.
    std::chrono::steady_clock::time_point paceStart_;
};

} // namespace vrdn::phonesim
