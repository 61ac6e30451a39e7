/*
 * Simulates the fastboot side of a phone. Bytes from the link either add to the current text
 * command or feed a pending download, and a worker thread runs a text command once the line has
 * been quiet for the idle gap. Commands write their reply text into a local buffer, which Deliver
 * sends over the link outside the mutex. All state shared by OnBytes, Worker, the setters and the
 * getters is guarded by mutex_, and changed_ wakes both the worker and WaitForCommand. Faults can
 * replace single replies or silence the phone, and "reboot" makes the worker hang up the link.
 */
#include "phonesim/FastbootPhone.h"

#include <algorithm>
#include <cstdio>

namespace vrdn::phonesim {

namespace {
constexpr const char *kDownload = "download:";
constexpr const char *kFlash = "flash:";
constexpr const char *kOem = "oem ";
constexpr const char *kOkay = "OKAY";
constexpr const char *kFail = "FAIL";
constexpr size_t kSizeDigits = 8;
// "download:" is 9 characters, so with the 8 digits the command is 17 bytes. It runs as soon as
// that length is reached, without waiting for the gap.
constexpr size_t kDownloadCommandLength = 9 + kSizeDigits;
constexpr size_t kLongestCommand = 256;
// Digest XORs each byte in and then multiplies by this 64-bit FNV prime. Passing in the previous
// value continues a digest across chunks.
constexpr uint64_t kDigestPrime = 0x100000001B3ull;

bool StartsWith(const std::string &text, const char *prefix) { return text.rfind(prefix, 0) == 0; }

// Shows any byte outside 0x20 to 0x7E as \xNN; a newline becomes "\x0A".
std::string Printable(const std::string &text) {
    std::string shown;
    for (char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            shown += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
            shown += hex;
        }
    }
    return shown;
}
} // namespace

uint64_t FastbootPhone::Digest(const uint8_t *data, size_t size, uint64_t digest) {
    for (size_t at = 0; at < size; ++at)
        digest = (digest ^ data[at]) * kDigestPrime;
    return digest;
}

// The worker starts once every member is set up.
FastbootPhone::FastbootPhone() {
    worker_ = std::thread([this] { Worker(); });
}

FastbootPhone::~FastbootPhone() {
    {
        std::lock_guard lock(mutex_);
        // stop_ is set under the lock, so the worker cannot miss the wake-up between its check and
        // its wait.
        stop_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void FastbootPhone::OnBytes(const uint8_t *data, size_t size, Link &link) {
    std::vector<uint8_t> out;
    {
        std::lock_guard lock(mutex_);
        link_ = &link;
        // After "reboot", every byte is a violation and gets no answer.
        if (left_ || disconnecting_) {
            Violation("bytes after reboot");
            return;
        }
        while (size > 0) {
            if (inData_) {
                FastbootDownload &download = *pending_;
                // Takes no more than the download still needs. With 10 bytes left and a 25-byte
                // chunk, 10 go to the download and the other 15 start the next command.
                const size_t take =
                    static_cast<size_t>(std::min<uint64_t>(size, download.size - download.received));
                download.digest = Digest(data, take, download.digest);
                if (download.kept)
                    download.data.insert(download.data.end(), data, data + take);
                download.received += take;
                data += take;
                size -= take;
                if (download.received == download.size)
                    FinishDownload(out);
                continue;
            }
            command_.push_back(static_cast<char>(*data++));
            --size;
            // A download command has a fixed length; the others end at the gap.
            if (command_.size() == kDownloadCommandLength && StartsWith(command_, kDownload))
                RunCommand(out);
            else if (command_.size() > kLongestCommand)
                RunCommand(out);
        }
        // Restarts the idle gap that the worker waits out.
        lastByte_ = std::chrono::steady_clock::now();
    }
    changed_.notify_all();
    Deliver(out, false);
}

void FastbootPhone::OnDisconnect() {
    std::lock_guard lock(mutex_);
    link_ = nullptr;
}

void FastbootPhone::Worker() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        // There is no command to run, or a download is in progress and the gap does not apply:
        // wait for OnBytes.
        if (command_.empty() || inData_) {
            changed_.wait(lock);
            continue;
        }
        const auto due = lastByte_ + std::chrono::milliseconds(idleGapMs_);
        if (std::chrono::steady_clock::now() < due) {
            // Wakes at the deadline or on new bytes. The loop checks again because new bytes move
            // lastByte_.
            changed_.wait_until(lock, due);
            continue;
        }
        std::vector<uint8_t> out;
        RunCommand(out);
        // The phone counts as gone only once the link is down, so a test
        // that waits for it never races the hang-up.
        const bool leave = leaving_ && !disconnecting_;
        // Setting disconnecting_ in the same locked section makes the hang-up happen once and
        // makes OnBytes reject later bytes.
        disconnecting_ = disconnecting_ || leave;
        lock.unlock();
        Deliver(out, leave);
        lock.lock();
        if (leave)
            left_ = true;
        changed_.notify_all();
    }
}

// Called without the lock: the link may block while the host is slow.
void FastbootPhone::Deliver(std::vector<uint8_t> &out, bool leave) {
    Link *link;
    {
        std::lock_guard lock(mutex_);
        // The pointer is copied under the lock because OnDisconnect may clear link_ at any time.
        link = link_;
    }
    if (!link)
        return;
    if (!out.empty())
        link->Send(out);
    if (leave) {
        // A hang-up drops what the host has not read yet: give it the
        // "OKAY" of "reboot" first.
        std::this_thread::sleep_for(std::chrono::milliseconds(kRebootDelayMs));
        link->Disconnect();
    }
}

void FastbootPhone::RunCommand(std::vector<uint8_t> &out) {
    // The text is copied before clearing, so command_ can gather the next command.
    const std::string text = command_;
    command_.clear();
    commands_.push_back(text);
    if (StartsWith(text, kDownload)) {
        Download(text.substr(9), out);
    } else if (StartsWith(text, kFlash)) {
        FlashPartition(text.substr(6), out);
    } else if (text == "oem wipe") {
        ++wipes_;
        partitions_.clear();
        Answer(faults_.commandReply.value_or(kOkay), out);
        faults_.commandReply.reset();
    } else if (StartsWith(text, kOem) && text.size() > 4) {
        Answer(faults_.commandReply.value_or(kOkay), out);
        faults_.commandReply.reset();
    } else if (text == "reboot") {
        Answer(faults_.commandReply.value_or(kOkay), out);
        faults_.commandReply.reset();
        leaving_ = true;
    } else {
        Violation("unknown command \"" + Printable(text) + "\"");
        Answer(kFail, out);
    }
}

void FastbootPhone::Download(const std::string &digits, std::vector<uint8_t> &out) {
    const bool wellFormed =
        digits.size() == kSizeDigits && std::all_of(digits.begin(), digits.end(), [](char c) {
            // Only lower-case hex is allowed, so "0000ABCD" is refused.
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        });
    if (!wellFormed) {
        Violation("download size is not eight lower-case hexadecimal digits: \"" + Printable(digits) + "\"");
        Answer(kFail, out);
        return;
    }
    const uint32_t size = static_cast<uint32_t>(std::stoul(digits, nullptr, 16));
    // A dataReply fault replaces the DATA reply, and no data phase follows.
    if (faults_.dataReply) {
        Answer(*faults_.dataReply, out);
        faults_.dataReply.reset();
        return;
    }
    char reply[16];
    // The size is echoed in eight hex digits: 4096 gives "DATA00001000".
    std::snprintf(reply, sizeof reply, "DATA%08x", size);
    // A phone that said nothing waits for no data.
    if (!Answer(reply, out))
        return;
    pending_ = FastbootDownload{};
    pending_->size = size;
    pending_->digest = kDigestStart;
    // Only downloads up to keepLimit_ keep their bytes; larger ones keep just their size and
    // digest.
    pending_->kept = size <= keepLimit_;
    if (pending_->kept)
        pending_->data.reserve(size);
    // Queued forms are used one per download, in order, and then the default form.
    if (forms_.empty()) {
        form_ = defaultForm_;
    } else {
        form_ = forms_.front();
        forms_.pop_front();
    }
    if (size == 0)
        FinishDownload(out);
    else
        inData_ = true;
}

void FastbootPhone::FinishDownload(std::vector<uint8_t> &out) {
    inData_ = false;
    // pending_ stays set, so a following flash still takes this data.
    downloads_.push_back(*pending_);
    if (form_ == FastbootForm::File) {
        Answer(kOkay, out);
    } else {
        char reply[16];
        // Forms other than File add the size: 4096 gives "OKAY00001000".
        std::snprintf(reply, sizeof reply, "OKAY%08x", pending_->size);
        Answer(reply, out);
    }
}

void FastbootPhone::FlashPartition(const std::string &name, std::vector<uint8_t> &out) {
    const bool wellFormed =
        !name.empty() && name.size() <= kLongestName &&
        std::all_of(name.begin(), name.end(), [](char c) { return c > 0x20 && c < 0x7F; });
    if (!wellFormed) {
        Violation("bad partition name \"" + Printable(name) + "\"");
        Answer(kFail, out);
        return;
    }
    // The flash is recorded before any fault, with whether data was pending and its size.
    flashes_.push_back({name, pending_.has_value(), pending_ ? pending_->size : 0});
    if (faults_.flashReply) {
        Answer(*faults_.flashReply, out);
        faults_.flashReply.reset();
        return;
    }
    if (pending_) {
        // The data moves into the partition and pending_ is reset, so a second flash gets no data.
        // A flash with no prior download stores nothing.
        partitions_[name] = std::move(pending_->data);
        pending_.reset();
    }
    Answer(kOkay, out);
}

bool FastbootPhone::Answer(const std::string &text, std::vector<uint8_t> &out) {
    // replies_ counts the answers given since SetFaults. At the limit, the answer is dropped and
    // the caller sees false.
    if (faults_.silentAfterReplies && replies_ >= *faults_.silentAfterReplies)
        return false;
    ++replies_;
    out.insert(out.end(), text.begin(), text.end());
    return true;
}

void FastbootPhone::Violation(const std::string &text) {
    violations_.push_back(text);
    if (link_)
        link_->Record().Violation(text);
}

void FastbootPhone::ExpectForms(std::vector<FastbootForm> forms) {
    std::lock_guard lock(mutex_);
    forms_.assign(forms.begin(), forms.end());
}

void FastbootPhone::SetDefaultForm(FastbootForm form) {
    std::lock_guard lock(mutex_);
    defaultForm_ = form;
}

void FastbootPhone::SetFaults(FastbootFaults faults) {
    std::lock_guard lock(mutex_);
    faults_ = std::move(faults);
    // Restarts the reply count, so silentAfterReplies counts from this call.
    replies_ = 0;
}

void FastbootPhone::SetIdleGap(uint32_t milliseconds) {
    std::lock_guard lock(mutex_);
    idleGapMs_ = milliseconds;
}

void FastbootPhone::SetKeepLimit(size_t bytes) {
    std::lock_guard lock(mutex_);
    keepLimit_ = bytes;
}

std::vector<std::string> FastbootPhone::Violations() const {
    std::lock_guard lock(mutex_);
    return violations_;
}

std::vector<std::string> FastbootPhone::Commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

std::vector<FastbootDownload> FastbootPhone::Downloads() const {
    std::lock_guard lock(mutex_);
    return downloads_;
}

std::vector<FastbootFlash> FastbootPhone::Flashes() const {
    std::lock_guard lock(mutex_);
    return flashes_;
}

std::map<std::string, std::vector<uint8_t>> FastbootPhone::Partitions() const {
    std::lock_guard lock(mutex_);
    return partitions_;
}

unsigned FastbootPhone::Wipes() const {
    std::lock_guard lock(mutex_);
    return wipes_;
}

bool FastbootPhone::HasLeft() const {
    std::lock_guard lock(mutex_);
    return left_;
}

bool FastbootPhone::WaitForCommand(std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    // True when nothing is queued, no download is in progress and no hang-up is under way, or once
    // the phone has left. False when the limit runs out first.
    return changed_.wait_for(lock, limit,
                             [this] { return (command_.empty() && !inData_ && !disconnecting_) || left_; });
}

} // namespace vrdn::phonesim
