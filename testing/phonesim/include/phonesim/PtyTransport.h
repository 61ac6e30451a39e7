#pragma once
// A phone on a pseudo-terminal, published as COMn in a COM folder (a test's
// VRDN_COM_DIR): COMn -> /dev/pts/k and COMn.desc. The one pty phone of the
// tree: the single-protocol phones, the station's whole phones and the
// download benchmark all sit on it. The phone keeps its own slave descriptor
// so the host's opens and closes never hang the line up. It leaves the line
// settings alone: the host must set raw mode itself.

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

struct PtyTransportOptions {
    // Host-to-phone bytes per second; 0 takes them as fast as they come. A
    // paced line makes the host's writes wait as on a real one.
    uint64_t bytesPerSecond = 0;
    // Keep every received byte in the journal; phones that receive large
    // images may keep only what their phone sides keep.
    bool keepRawBytes = true;
};

class PtyTransport : public Link {
public:
    // The description the port library looks for.
    static constexpr const char *kPhoneDescription = kPhoneComDescription;
    using Options = PtyTransportOptions;

    // side may be null: the phone then only records what it receives. Its
    // OnConnect, OnBytes and OnDisconnect run on the phone's reader thread.
    explicit PtyTransport(std::shared_ptr<PhoneSide> side = nullptr, Options options = {});
    ~PtyTransport() override;
    PtyTransport(const PtyTransport &) = delete;
    PtyTransport &operator=(const PtyTransport &) = delete;

    // Opens the pty and starts the phone's reader thread; false on failure.
    bool Open();
    // /dev/pts/k
    const std::string &SlavePath() const { return slavePath_; }
    int MasterDescriptor() const { return master_; }
    // Our own descriptor of the line (its settings are the host's).
    int SlaveDescriptor() const { return slave_; }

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
    // Closes the line and waits for the reader to end: the host sees a
    // hang-up. From the phone side itself it only asks, as Disconnect does.
    void HangUp();
    bool HungUp() const { return hungUp_.load(); }
    uint64_t BytesReceived() const { return received_.load(); }

    void Send(const uint8_t *data, size_t size) override;
    using Link::Send;
    // From any thread, without waiting: the reader wakes, ends and closes the
    // line, which the host sees as a hang-up.
    void Disconnect() override;
    Journal &Record() override { return journal_; }

private:
    void ReaderLoop();
    enum class Take { Nothing, Bytes, Drop };
    // Reads what the line holds (within the pace) and hands it on; Drop
    // when the line is to be dropped.
    Take TakeBytes(int master, uint8_t *buffer, size_t size);
    // Sleeps until the paced line allows more bytes; returns how many.
    size_t Allowance(size_t wanted);
    void CloseMaster();
    void CloseAll();

    std::shared_ptr<PhoneSide> side_;
    Options options_;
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
    std::atomic<uint64_t> received_{0};
    std::mutex writeMutex_;
    std::thread reader_;
    // The paced line's clock: when the bytes so far are due.
    std::chrono::steady_clock::time_point paceStart_;
};

} // namespace vrdn::phonesim
