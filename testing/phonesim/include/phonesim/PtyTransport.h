#pragma once
// A phone on a pseudo-terminal, published as COMn in a COM folder (a test's
// VRDN_COM_DIR): COMn -> /dev/pts/k and COMn.desc. The phone keeps its own
// slave descriptor so the host's opens and closes never hang the line up. It
// leaves the line settings alone: the host must set raw mode itself.

#include <atomic>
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

class PtyTransport : public Link {
public:
    // The description the port library looks for.
    static constexpr const char *kPhoneDescription = kPhoneComDescription;

    // side may be null: the phone then only records what it receives.
    explicit PtyTransport(std::shared_ptr<PhoneSide> side = nullptr);
    ~PtyTransport() override;
    PtyTransport(const PtyTransport &) = delete;
    PtyTransport &operator=(const PtyTransport &) = delete;

    // Opens the pty and starts the phone's reader thread; false on failure.
    bool Open();
    // /dev/pts/k
    const std::string &SlavePath() const { return slavePath_; }
    int MasterDescriptor() const { return master_; }

    // Creates comDir/COMn -> slave and comDir/COMn.desc (description, one
    // line; empty description: no .desc file). Replaces an older entry.
    bool Publish(const std::filesystem::path &comDir, int number,
                 const std::string &description = kPhoneDescription);
    // Removes the entry and its .desc.
    void Unpublish();
    int Number() const { return number_; }

    // Faults. Silent: the phone reads and records but its side is not called
    // and nothing is sent. RefuseWrites: the phone stops reading, so the
    // host's writes stall once the line's buffer is full.
    void SetSilent(bool silent) { silent_ = silent; }
    void SetRefuseWrites(bool refuse) { refuse_ = refuse; }
    // Hangs up once count bytes in all have been received (0: off).
    void DisconnectAfter(size_t count) { disconnectAfter_ = count; }
    // Closes the master: the host sees a hang-up.
    void HangUp();

    void Send(const uint8_t *data, size_t size) override;
    using Link::Send;
    void Disconnect() override { HangUp(); }
    Journal &Record() override { return journal_; }

private:
    void ReaderLoop();
    void CloseAll();

    std::shared_ptr<PhoneSide> side_;
    Journal journal_;
    int master_ = -1;
    int slave_ = -1;
    int wakeFd_ = -1;
    std::string slavePath_;
    std::filesystem::path entry_;
    int number_ = 0;
    std::atomic<bool> silent_{false};
    std::atomic<bool> refuse_{false};
    std::atomic<size_t> disconnectAfter_{0};
    std::atomic<bool> hungUp_{false};
    std::mutex writeMutex_;
    std::thread reader_;
};

} // namespace vrdn::phonesim
