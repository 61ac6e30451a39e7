#pragma once
// The phone's side of fastboot as the tool set speaks it over a byte stream:
// commands without terminator (a command is what came before a short idle
// gap), "download:%08x" answered "DATA%08x", exactly that many data bytes,
// then "OKAY" or "OKAY%08x" (the phone cannot tell which form the host
// expects: the test says so), "flash:<name>" storing the download under the
// name, "oem ..." and "reboot". Every command is checked; what the phone
// refuses is a violation. Thread-safe.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "phonesim/PhoneSide.h"

namespace vrdn::phonesim {

// The final reply of a download: "OKAY" (file form) or "OKAY%08x" (buffer form).
enum class FastbootForm { File, Buffer };

struct FastbootDownload {
    uint32_t size = 0;
    uint64_t received = 0;
    uint64_t digest = 0;       // FNV-1a 64 of the data
    std::vector<uint8_t> data; // empty when larger than the keep limit
    bool kept = true;
};

struct FastbootFlash {
    std::string name;
    bool withData = false; // a download came before it
    uint32_t size = 0;
};

struct FastbootFaults {
    // Replaces "DATA%08x" for the next download (the host then sends no data).
    std::optional<std::string> dataReply;
    // Replaces "OKAY" for the next flash command.
    std::optional<std::string> flashReply;
    // Replaces "OKAY" for the next oem/reboot command.
    std::optional<std::string> commandReply;
    // Silent after this many replies.
    std::optional<unsigned> silentAfterReplies;
};

class FastbootPhone : public PhoneSide {
public:
    static constexpr uint32_t kDefaultIdleGapMs = 5;
    static constexpr size_t kLongestName = 93;
    static constexpr size_t kDefaultKeepLimit = size_t{64} << 20;
    static constexpr uint32_t kRebootDelayMs = 200;

    FastbootPhone();
    ~FastbootPhone() override;
    FastbootPhone(const FastbootPhone &) = delete;
    FastbootPhone &operator=(const FastbootPhone &) = delete;

    void OnBytes(const uint8_t *data, size_t size, Link &link) override;
    void OnDisconnect() override;

    // Final reply forms of the next downloads, in turn; afterwards the
    // default form.
    void ExpectForms(std::vector<FastbootForm> forms);
    void SetDefaultForm(FastbootForm form);
    void SetFaults(FastbootFaults faults);
    void SetIdleGap(uint32_t milliseconds);
    // Downloads larger than this keep only their size and digest.
    void SetKeepLimit(size_t bytes);

    std::vector<std::string> Violations() const;
    std::vector<std::string> Commands() const;
    std::vector<FastbootDownload> Downloads() const;
    std::vector<FastbootFlash> Flashes() const;
    std::map<std::string, std::vector<uint8_t>> Partitions() const;
    unsigned Wipes() const;
    bool HasLeft() const;
    // Waits until the phone waits for a command with nothing pending.
    bool WaitForCommand(std::chrono::milliseconds limit) const;

    static uint64_t Digest(const uint8_t *data, size_t size, uint64_t digest = kDigestStart);
    static constexpr uint64_t kDigestStart = 0xCBF29CE484222325ull;

private:
    void Worker();
    void RunCommand(std::vector<uint8_t> &out);
    void Download(const std::string &digits, std::vector<uint8_t> &out);
    void FlashPartition(const std::string &name, std::vector<uint8_t> &out);
    void FinishDownload(std::vector<uint8_t> &out);
    // False when the phone is silent.
    bool Answer(const std::string &text, std::vector<uint8_t> &out);
    void Violation(const std::string &text);
    void Deliver(std::vector<uint8_t> &out, bool leave);

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::thread worker_;
    bool stop_ = false;
    Link *link_ = nullptr;

    uint32_t idleGapMs_ = kDefaultIdleGapMs;
    size_t keepLimit_ = kDefaultKeepLimit;
    FastbootForm defaultForm_ = FastbootForm::File;
    std::deque<FastbootForm> forms_;
    FastbootFaults faults_;
    unsigned replies_ = 0;

    std::string command_;
    std::chrono::steady_clock::time_point lastByte_;
    bool inData_ = false;
    FastbootForm form_ = FastbootForm::File;
    std::optional<FastbootDownload> pending_; // downloaded, not yet flashed
    bool leaving_ = false;                    // "reboot" answered
    bool disconnecting_ = false;              // the link is being dropped
    bool left_ = false;

    std::vector<std::string> violations_;
    std::vector<std::string> commands_;
    std::vector<FastbootDownload> downloads_;
    std::vector<FastbootFlash> flashes_;
    std::map<std::string, std::vector<uint8_t>> partitions_;
    unsigned wipes_ = 0;
};

} // namespace vrdn::phonesim
