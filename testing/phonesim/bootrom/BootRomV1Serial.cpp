// The boot stage's side of the serial download tools: mode byte echo, the
// wait byte, the speed change, the driver download, the read-back and the
// PC-card modem's start.

#include "BootRomText.h"
#include "phonesim/BootRomV1Phone.h"
#include "vrdn/formats/ByteOrder.h"

#include <algorithm>
#include <chrono>

namespace vrdn::phonesim {

namespace {

// OnModemByte compares whole lines ending in '\r' against these two strings.
constexpr const char *kModemReady = "*MRDY: 1\r\n";
constexpr const char *kDownloadCommand = "at+cfun=5\r";

// The rates the phone's UART can switch to, by the host's code.
uint32_t RateOfCode(uint8_t code) {
    // Any code not listed gives 0, which OnSpeedCode treats as having no rate.
    switch (code) {
    case 0x88:
        return 115200;
    case 0x89:
        return 230400;
    case 0x8A:
        return 460800;
    case 0x8B:
        return 921600;
    case 0x8D:
        return 1200;
    case 0x93:
        return 812000;
    default:
        return 0;
    }
}

} // namespace

// Destroying a thread that is still joinable calls std::terminate, so the announcing thread is
// stopped and joined first.
BootRomV1Phone::~BootRomV1Phone() { StopModemReady(); }

// Only modem phones start the thread. It captures this and link by reference, so the link must
// outlive it until OnDisconnect or the destructor stops it.
void BootRomV1Phone::OnConnect(Link &link) {
    if (!behaviour_.modem) {
        return;
    }
    // A modem announces itself until the host listens and answers; the host
    // drops what came before its open.
    modemReady_ = std::thread([this, &link] {
        std::unique_lock<std::mutex> lock(modemMutex_);
        while (!modemStop_) {
            // The mutex is released during Send, so StopModemReady can set the flag without
            // waiting on a slow link.
            lock.unlock();
            link.Send(std::string(kModemReady));
            lock.lock();
            // The predicate wakes the thread at once on a stop; otherwise the announcement repeats
            // every modemReadyMs.
            modemWake_.wait_for(lock, std::chrono::milliseconds(behaviour_.modemReadyMs),
                                [this] { return modemStop_; });
        }
    });
}

void BootRomV1Phone::OnDisconnect() { StopModemReady(); }

// The flag is set under the mutex so the waiting predicate sees it. A thread cannot join itself,
// so the join is skipped when this runs on the announcing thread. Later calls find the thread no
// longer joinable.
void BootRomV1Phone::StopModemReady() {
    {
        std::lock_guard<std::mutex> guard(modemMutex_);
        modemStop_ = true;
    }
    modemWake_.notify_all();
    if (modemReady_.joinable() && modemReady_.get_id() != std::this_thread::get_id()) {
        modemReady_.join();
    }
}

// Bytes gather until '\r'. When the line has no '\n', find_last_of gives npos, npos + 1 wraps to
// 0, and nothing is erased. Example: the echo "*MRDY: 1\r" is ignored, and the next line
// "\nat+cfun=5\r" is cut to "at+cfun=5\r".
void BootRomV1Phone::OnModemByte(uint8_t byte, Link &link) {
    collected_.push_back(byte);
    if (byte != '\r') {
        return;
    }
    std::string line(collected_.begin(), collected_.end());
    collected_.clear();
    // Until the host sets raw mode the line echoes the announcements back
    // ("*MRDY: 1" and its line ends): those are no host command.
    line.erase(0, line.find_last_of('\n') + 1);
    if (line == "\r" || line == "*MRDY: 1\r") {
        return;
    }
    // Any other line is a violation, and the phone stays in modem mode.
    if (line != kDownloadCommand) {
        link.Record().Violation("modem: expected the download command, got \"" + line + "\"");
        return;
    }
    // Announcing stops and the thread is joined before the phone switches to the boot-ROM wake-up.
    StopModemReady();
    link.Record().Note("modem: download mode");
    state_ = State::WakeUp;
    link.Send(behaviour_.modemAnswer);
}

// Returns true when the byte is used up here. False passes it on to the wake-up check in OnByte. A
// mismatched mode byte is recorded as a violation but still falls through to the switch, so a
// wake-up sent in its place is still taken.
bool BootRomV1Phone::OnIdleByte(uint8_t byte, Link &link) {
    // The speed change comes before the mode byte.
    if (byte == kSpeedChangeReq) {
        state_ = State::SpeedCode;
        Reply(link, behaviour_.speedReqAnswer);
        return true;
    }
    // A modeByte of 0 turns the check off, and it runs once per download.
    if (behaviour_.modeByte != 0 && !modeEchoed_) {
        modeEchoed_ = true;
        if (byte == behaviour_.modeByte) {
            link.Record().Note(BootRomText("boot ROM v1: mode byte 0x%02x", byte));
            // A modeEcho of 0 echoes the received byte itself.
            Reply(link, behaviour_.modeEcho != 0 ? behaviour_.modeEcho : byte);
            return true;
        }
        link.Record().Violation(
            BootRomText("boot ROM v1: expected the mode byte 0x%02x, got 0x%02x", behaviour_.modeByte, byte));
    }
    switch (byte) {
    // The wait byte is always used up; waitSeen_ then satisfies the next wake-up.
    case kWaitByte:
        if (!behaviour_.waitByte) {
            link.Record().Violation("boot ROM v1: 0xCA while no wait byte is expected");
        }
        waitSeen_ = true;
        return true;
    case kStartUploadReq:
    case kStartUploadSpareReq:
        CheckLineRate(link);
        // OnUploadHeaderComplete reads this start byte and then overwrites upload_ with the data.
        upload_.assign(1, byte); // remembers which start it was
        collected_.clear();
        modeEchoed_ = false;
        state_ = State::UploadHeader;
        Reply(link, kStartOk);
        return true;
    // Clearing waitSeen_ makes each wake-up need its own wait byte.
    case kStartReq:
        if (behaviour_.waitByte && !waitSeen_) {
            link.Record().Violation("boot ROM v1: wake-up without the wait byte 0xCA before it");
        }
        waitSeen_ = false;
        CheckLineRate(link);
        return false;
    default:
        return false;
    }
}

// Checks only when a lineRate callback is set and a speed change was agreed. Example: after code
// 0x8B agrees on 921600, a host still at 115200 is a violation.
void BootRomV1Phone::CheckLineRate(Link &link) {
    if (!behaviour_.lineRate || agreedRate_ == 0) {
        return;
    }
    const uint32_t rate = behaviour_.lineRate();
    if (rate != agreedRate_) {
        link.Record().Violation(
            BootRomText("boot ROM v1: host at %u baud after the change to %u", rate, agreedRate_));
    }
}

// Always returns to WakeUp. An unknown code answers kFailed and leaves agreedRate_ as it was.
void BootRomV1Phone::OnSpeedCode(uint8_t byte, Link &link) {
    state_ = State::WakeUp;
    const uint32_t rate = RateOfCode(byte);
    if (rate == 0) {
        link.Record().Violation(BootRomText("boot ROM v1: speed code 0x%02x has no rate", byte));
        Reply(link, kFailed);
        return;
    }
    link.Record().Note(BootRomText("boot ROM v1: speed code 0x%02x", byte));
    agreedRate_ = rate;
    Reply(link, behaviour_.speedDoneAnswer);
}

// Exactly driverSize bytes are collected and stored. With driverSpeedChange, the phone then starts
// the speed change itself: it sends strayBeforeSpeedReq and the speed-request answer, then waits
// for a speed code.
void BootRomV1Phone::OnDriverByte(uint8_t byte, Link &link) {
    collected_.push_back(byte);
    if (collected_.size() < behaviour_.driverSize) {
        return;
    }
    memory_->StoreDriver(collected_);
    link.Record().Note(BootRomText("boot ROM v1: driver of %u bytes", behaviour_.driverSize));
    collected_.clear();
    state_ = State::WakeUp;
    if (!behaviour_.driverSpeedChange) {
        return;
    }
    link.Send(behaviour_.strayBeforeSpeedReq);
    state_ = State::SpeedCode;
    Reply(link, behaviour_.speedReqAnswer);
}

void BootRomV1Phone::OnUploadHeaderComplete(Link &link) {
    // Unlike the download header, the read-back header is little-endian.
    address_ = formats::LoadLe32(collected_.data());
    size_ = formats::LoadLe32(collected_.data() + 4);
    collected_.clear();
    const bool spare = upload_.front() == kStartUploadSpareReq;
    link.Record().Note(BootRomText("boot ROM v1: read-back%s address 0x%08x size 0x%08x",
                                   spare ? " with spare" : "", address_, size_));
    // The size comes from the host: refused before the phone allocates it.
    if (size_ > behaviour_.largestImage) {
        link.Record().Violation(
            BootRomText("boot ROM v1: read-back of 0x%08x bytes is beyond the phone's 0x%08x", size_,
                        behaviour_.largestImage));
        state_ = State::WakeUp;
        Reply(link, kFailed);
        return;
    }
    if (behaviour_.addressAnswer != kImageOk) {
        state_ = State::WakeUp;
        Reply(link, behaviour_.addressAnswer);
        return;
    }
    // The stream the phone sends: memory, with each page's spare bytes
    // behind it when asked for.
    const std::vector<uint8_t> data = memory_->Read(address_, size_);
    // size_ counts stream bytes, page and spare together. The loop stops once upload_ reaches
    // size_, and the resize cuts the last page or spare short. Without spare, the resize changes
    // nothing.
    if (!spare) {
        upload_ = data;
    } else {
        upload_.clear();
        for (size_t at = 0; upload_.size() < size_; at += kPageSize) {
            const size_t end = std::min<size_t>(at + kPageSize, data.size());
            upload_.insert(upload_.end(), data.begin() + long(at), data.begin() + long(end));
            upload_.insert(upload_.end(), kSpareSize, 0xFF);
        }
    }
    upload_.resize(size_);
    uploadOffset_ = 0;
    sectorIndex_ = 0;
    scheduleIndex_ = 0;
    refused_ = false;
    state_ = State::UploadRequest;
    Reply(link, kImageOk);
}

// The refusal works as in the download: once per read-back, and it ends the read-back. A block
// goes out as one Send: kReturnBlockSize, the little-endian size, the data, an 8-bit sum, then
// kFinished or kSectorOk. A read-back of size 0 sends one empty block marked kFinished.
void BootRomV1Phone::SendUploadBlock(Link &link) {
    if (behaviour_.refuseSector >= 0 && static_cast<size_t>(behaviour_.refuseSector) == sectorIndex_ &&
        !refused_) {
        refused_ = true;
        state_ = State::WakeUp;
        Reply(link, behaviour_.refuseByte);
        return;
    }
    uint32_t wanted = behaviour_.defaultSectorSize;
    if (scheduleIndex_ < behaviour_.sectorSizes.size()) {
        wanted = behaviour_.sectorSizes[scheduleIndex_++];
    }
    const size_t left = upload_.size() - uploadOffset_;
    const auto size = static_cast<uint32_t>(std::min<size_t>(wanted, left));
    std::vector<uint8_t> answer(5);
    answer[0] = kReturnBlockSize;
    formats::StoreLe32(answer.data() + 1, size);
    answer.insert(answer.end(), upload_.begin() + long(uploadOffset_),
                  upload_.begin() + long(uploadOffset_ + size));
    uint8_t sum = 0;
    for (size_t i = 5; i < answer.size(); ++i) {
        sum = static_cast<uint8_t>(sum + answer[i]);
    }
    // Adds 1 to one chosen block's sum so the host sees a bad checksum.
    if (behaviour_.readBackBadSum >= 0 && static_cast<size_t>(behaviour_.readBackBadSum) == sectorIndex_) {
        sum = static_cast<uint8_t>(sum + 1);
    }
    answer.push_back(sum);
    uploadOffset_ += size;
    ++sectorIndex_;
    const bool done = uploadOffset_ == upload_.size();
    answer.push_back(done ? kFinished : kSectorOk);
    if (done) {
        link.Record().Note(BootRomText("boot ROM v1: read-back of %u bytes sent", size_));
        state_ = State::WakeUp;
    }
    link.Send(answer);
}

} // namespace vrdn::phonesim
