/*
 * Plays the phone side of the flash-loader protocol. Incoming bytes pass through Feed, which sends
 * them either to the frame reader or, in data steps, straight to the data handlers, and each
 * finished frame moves a step machine of request, ack, data and final ack through OnFrame. Replies
 * build up in an out buffer while the mutex is held and reach the link only after it is released,
 * followed by any scripted hang-up. Any protocol breach records a violation and sets Broken, where
 * Feed drops input until Abort. Test faults add noise, refusals, silence and hang-ups counted by
 * replies or frames.
 */
#include "phonesim/FlashLoaderPhone.h"

#include <cstdio>

#include "vrdn/platform/clock.h"

#include "phonesim/FlashLoaderCodes.h"
#include "vrdn/formats/FlashLoaderFrame.h"

namespace vrdn::phonesim {

using namespace flashloader;

FlashLoaderPhone::FlashLoaderPhone(uint64_t memorySize, FlashLoaderSettings settings)
    : memory_(memorySize), settings_(settings), reader_(FlashLoaderIdTable::FlashLoader()) {}

// link_ is set only for the duration of Feed, so Violation can write to the link's journal, and
// the link's Send and Disconnect run after the mutex is released.
void FlashLoaderPhone::OnBytes(const uint8_t *data, size_t size, Link &link) {
    std::vector<uint8_t> out;
    bool leave = false;
    uint32_t delay = 0;
    {
        std::lock_guard lock(mutex_);
        link_ = &link;
        Feed(data, size, out);
        link_ = nullptr;
        // hungUp_ makes the disconnect happen once, although hangUp_ stays set afterwards.
        if (hangUp_ && !hungUp_) {
            hungUp_ = true;
            leave = true;
            delay = hangUpDelay_;
        }
    }
    if (!out.empty())
        link.Send(out);
    if (leave) {
        if (delay)
            platform::SleepMs(delay);
        link.Disconnect();
    }
}

// Feeds bytes with no link: replies go into the caller's buffer, violations reach no journal, and
// a scripted hang-up is not acted on here.
void FlashLoaderPhone::Receive(const uint8_t *data, size_t size, std::vector<uint8_t> &out) {
    std::lock_guard lock(mutex_);
    Feed(data, size, out);
}

void FlashLoaderPhone::Feed(const uint8_t *data, size_t size, std::vector<uint8_t> &out) {
    out_ = &out;
    while (size > 0) {
        // Once a hang-up is scripted, the rest of this input and all later input is dropped
        // without a violation.
        if (step_ == Step::Broken || (hangUp_ && step_ != Step::Gone))
            break;
        if (step_ == Step::Gone) {
            Violation("bytes after the phone left");
            break;
        }
        size_t used;
        // Data steps bypass the frame reader, and each handler returns how many bytes it used, so
        // any leftover bytes start the next frame.
        if (step_ == Step::ImageData || step_ == Step::RecordData || step_ == Step::DeviceData) {
            used = OnData(data, size);
        } else {
            used = reader_.Take(data, size);
            if (reader_.State() == FlashLoaderFrameReader::Status::Error) {
                Violation(reader_.Error());
                // The reader is reset after an error so that later input begins a fresh frame.
                reader_.Reset();
            } else if (reader_.State() == FlashLoaderFrameReader::Status::Frame) {
                // The frame is copied out before Reset clears it.
                FlashLoaderFrame frame = reader_.Frame();
                reader_.Reset();
                frames_.push_back(frame);
                changed_.notify_all();
                ++framesSeen_;
                OnFrame(frame);
                // The hook sees the frame count after OnFrame has acted on the frame.
                if (faults_.onFrame)
                    faults_.onFrame(framesSeen_);
                if (faults_.hangUpAfterFrames && framesSeen_ >= *faults_.hangUpAfterFrames && !hangUp_) {
                    hangUp_ = true;
                    hangUpDelay_ = 0;
                }
            }
        }
        data += used;
        size -= used;
    }
    out_ = nullptr;
}

void FlashLoaderPhone::OnFrame(const FlashLoaderFrame &frame) {
    switch (step_) {
    case Step::Request:
        OnRequest(frame);
        return;
    case Step::ImageAck:
        // The ack expected depends on image_.skip; the step advances only if ExpectAck did not
        // move the phone to Broken.
        ExpectAck(frame, image_.skip ? kFinishedAckMore : kImageOkAck);
        if (step_ == Step::ImageAck)
            SetStep(Step::ImageData);
        return;
    case Step::ImageFinalAck:
        ExpectAck(frame, kFinishedAck);
        if (step_ == Step::ImageFinalAck) {
            transfers_.back().finished = true;
            SetStep(Step::Request);
        }
        return;
    case Step::RecordAck:
        ExpectAck(frame, kImageOkAck);
        if (step_ == Step::RecordAck)
            SetStep(Step::RecordData);
        return;
    case Step::RecordEnd:
        // FP_MoreRecords for the kImageFlagsRecords group means a second start request, with
        // kImageFlagsRecordsMore, must follow.
        if (!frame.command && frame.id == kMoreRecords && records_.group == kImageFlagsRecords) {
            SetStep(Step::RecordRestart);
            return;
        }
        ExpectAck(frame, kFinishedAck);
        if (step_ == Step::RecordEnd) {
            transfers_.back().finished = true;
            SetStep(Step::Request);
        }
        return;
    case Step::RecordRestart:
        if (!frame.command && frame.id == kStartReq && frame.flags == kImageFlagsRecordsMore) {
            StartRecords(frame);
            return;
        }
        Violation("expected the WinMobile start request after FP_MoreRecords, got " + frame.Describe());
        return;
    case Step::UploadAck:
        ExpectAck(frame, kImageOkAck);
        // Each image-ok ack from the host releases the next upload block.
        if (step_ == Step::UploadAck)
            SendBlock();
        return;
    case Step::UploadFinalAck:
        ExpectAck(frame, kFinishedAck);
        if (step_ == Step::UploadFinalAck) {
            uploads_.back().finished = true;
            SetStep(Step::Request);
        }
        return;
    case Step::DeviceFinalAck:
        ExpectAck(frame, kFinishedAck);
        if (step_ == Step::DeviceFinalAck)
            SetStep(Step::Request);
        return;
    default:
        Violation("frame in an unexpected state: " + frame.Describe());
    }
}

void FlashLoaderPhone::OnRequest(const FlashLoaderFrame &frame) {
    if (frame.command) {
        if (frame.id == kAutoClose)
            ++autoCloses_;
        else if (frame.id == kRpmbKey)
            RpmbKey();
        else
            Violation("unexpected " + frame.Describe());
        return;
    }
    switch (frame.id) {
    case kStartReq:
    case kStartReqSector:
        // A records-more start request is valid only after FP_MoreRecords, which RecordRestart
        // handles, so here it is a violation.
        if (frame.flags == kImageFlagsRecords)
            StartRecords(frame);
        else if (frame.flags == kImageFlagsRecordsMore)
            Violation("WinMobile start request without FP_MoreRecords: " + frame.Describe());
        else
            StartImage(frame);
        return;
    case kCleanReq:
    case kCleanReqSector:
        Erase(frame);
        return;
    case kUploadReq:
    case kUploadReqSector:
        StartUpload(frame);
        return;
    case kResetReq:
        Reset(frame);
        return;
    case kMemSizeUpload:
        MemorySizeQuery(frame);
        return;
    case kImeiDownload:
    case kKeyBoxDownload:
    case kCkdataDownload:
    case kDevInfoDownload:
        StartDeviceDownload(frame);
        return;
    case kImeiUpload:
    case kKeyBoxUpload:
    case kCkdataUpload:
    case kDevInfoUpload:
        DeviceUpload(frame);
        return;
    default:
        Violation("not a request: " + frame.Describe());
    }
}

size_t FlashLoaderPhone::OnData(const uint8_t *data, size_t size) {
    switch (step_) {
    case Step::ImageData:
        return TakeSector(data, size);
    case Step::RecordData:
        return TakeBatch(data, size);
    default:
        // Feed calls OnData only in the three data steps, so the default here is DeviceData.
        return TakeDeviceData(data, size);
    }
}

void FlashLoaderPhone::ExpectAck(const FlashLoaderFrame &frame, uint16_t id) {
    if (frame.command || frame.id != id) {
        char text[64];
        std::snprintf(text, sizeof text, "expected acknowledgement 0x%02X, got ", id);
        Violation(text + frame.Describe());
    }
}

void FlashLoaderPhone::Violation(const std::string &text) {
    violations_.push_back(text);
    if (link_)
        link_->Record().Violation(text);
    // Every violation ends in Broken, whatever the step was.
    SetStep(Step::Broken);
}

void FlashLoaderPhone::SetStep(Step step) {
    step_ = step;
    changed_.notify_all();
}

// A scripted refusal is used once and then cleared.
bool FlashLoaderPhone::TakeRefusal(uint8_t &code) {
    if (!faults_.refusal)
        return false;
    code = *faults_.refusal;
    faults_.refusal.reset();
    return true;
}

// Scripted sectors are used in order; after the last one each sector gets default settings.
FlashLoaderSector FlashLoaderPhone::NextSector() {
    if (sectorPlan_ < faults_.sectors.size())
        return faults_.sectors[sectorPlan_++];
    return {};
}

uint32_t FlashLoaderPhone::SumFor(SumWord word, uint8_t sum) const {
    switch (word) {
    case SumWord::Wrong:
        // Truncated to eight bits, e.g. a sum of 0xFF becomes 0x00.
        return static_cast<uint8_t>(sum + 1);
    case SumWord::SkipMarker:
        return kSkipChecksum;
    default:
        return sum;
    }
}

void FlashLoaderPhone::Reply(uint8_t code, uint32_t w1, uint32_t w2, uint32_t w3) {
    using formats::FlashLoaderReply;
    // The reply is encoded in full, and the part from kWordsOffset on is passed as the body, with
    // the full encoded length.
    const auto bytes = FlashLoaderReply{code, {w1, w2, w3}}.Encode();
    ReplySized(code, bytes.size(), {bytes.begin() + FlashLoaderReply::kWordsOffset, bytes.end()});
}

// body is what follows the code byte and the three spare bytes.
void FlashLoaderPhone::ReplySized(uint8_t code, size_t length, const std::vector<uint8_t> &body) {
    // Noise is keyed by how many replies were sent before this one; each listed byte goes out
    // first as a zero-filled frame of reply length starting with that byte.
    auto noise = faults_.noise.find(repliesSent_);
    if (noise != faults_.noise.end()) {
        for (uint8_t extra : noise->second) {
            std::vector<uint8_t> bytes(length, 0);
            bytes[0] = extra;
            Send(bytes.data(), bytes.size());
        }
    }
    // Silence starts before this reply is sent, so this reply and all later ones are dropped while
    // repliesSent_ keeps counting.
    if (faults_.silentAfterReplies && repliesSent_ >= *faults_.silentAfterReplies)
        silent_ = true;
    std::vector<uint8_t> bytes(length, 0);
    bytes[0] = code;
    // The body goes in from byte 4 on and is cut off at the reply length.
    for (size_t at = 0; at < body.size() && 4 + at < length; ++at)
        bytes[4 + at] = body[at];
    Send(bytes.data(), bytes.size());
    ++repliesSent_;
    if (faults_.onReply)
        faults_.onReply(repliesSent_);
    if (faults_.hangUpAfterReplies && repliesSent_ >= *faults_.hangUpAfterReplies && !hangUp_) {
        hangUp_ = true;
        hangUpDelay_ = 0;
    }
}

void FlashLoaderPhone::Send(const uint8_t *data, size_t size) {
    // out_ is set only during Feed, so anything sent outside it is dropped.
    if (silent_ || !out_)
        return;
    out_->insert(out_->end(), data, data + size);
}

void FlashLoaderPhone::SetSettings(const FlashLoaderSettings &settings) {
    std::lock_guard lock(mutex_);
    settings_ = settings;
}

void FlashLoaderPhone::SetFaults(FlashLoaderFaults faults) {
    std::lock_guard lock(mutex_);
    faults_ = std::move(faults);
    // Counters are reset so that fault counts run from the moment the faults are set.
    repliesSent_ = 0;
    framesSeen_ = 0;
    sectorPlan_ = 0;
    silent_ = false;
}

// Drops any partial frame and returns to Request, including from Broken, but never out of Gone.
void FlashLoaderPhone::Abort() {
    std::lock_guard lock(mutex_);
    reader_.Reset();
    if (step_ != Step::Gone)
        SetStep(Step::Request);
}

bool FlashLoaderPhone::WaitForRequest(std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] {
        // True when the phone waits for a request with no partial frame pending, or when it has
        // left or broken.
        return (step_ == Step::Request && reader_.State() == FlashLoaderFrameReader::Status::NeedMore) ||
               step_ == Step::Gone || step_ == Step::Broken;
    });
}

bool FlashLoaderPhone::WaitForFrames(size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return frames_.size() >= count; });
}

std::vector<std::string> FlashLoaderPhone::Violations() const {
    std::lock_guard lock(mutex_);
    return violations_;
}

std::vector<FlashLoaderFrame> FlashLoaderPhone::Frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

std::vector<FlashLoaderTransfer> FlashLoaderPhone::Transfers() const {
    std::lock_guard lock(mutex_);
    return transfers_;
}

std::vector<FlashLoaderErase> FlashLoaderPhone::Erases() const {
    std::lock_guard lock(mutex_);
    return erases_;
}

std::vector<FlashLoaderUpload> FlashLoaderPhone::Uploads() const {
    std::lock_guard lock(mutex_);
    return uploads_;
}

std::vector<FlashLoaderRecord> FlashLoaderPhone::Records() const {
    std::lock_guard lock(mutex_);
    return recordsStored_;
}

unsigned FlashLoaderPhone::AutoCloses() const {
    std::lock_guard lock(mutex_);
    return autoCloses_;
}

unsigned FlashLoaderPhone::RpmbKeyRequests() const {
    std::lock_guard lock(mutex_);
    return rpmbKeys_;
}

unsigned FlashLoaderPhone::Resets() const {
    std::lock_guard lock(mutex_);
    return resets_;
}

bool FlashLoaderPhone::HasLeft() const {
    std::lock_guard lock(mutex_);
    // True once a hang-up is scripted, even before OnBytes has disconnected the link.
    return step_ == Step::Gone || hangUp_;
}

std::vector<uint8_t> FlashLoaderPhone::DeviceData(DeviceRecord record) const {
    std::lock_guard lock(mutex_);
    auto found = deviceData_.find(record);
    // A record never set reads as an empty vector.
    return found == deviceData_.end() ? std::vector<uint8_t>{} : found->second;
}

void FlashLoaderPhone::SetDeviceData(DeviceRecord record, std::vector<uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    deviceData_[record] = std::move(bytes);
}

std::vector<uint8_t> FlashLoaderPhone::ReadMemory(uint64_t address, size_t length) const {
    std::lock_guard lock(mutex_);
    return memory_.Read(address, length);
}

void FlashLoaderPhone::WriteMemory(uint64_t address, const std::vector<uint8_t> &bytes) {
    std::lock_guard lock(mutex_);
    memory_.Write(address, bytes.data(), bytes.size());
}

uint64_t FlashLoaderPhone::MemorySize() const {
    std::lock_guard lock(mutex_);
    return memory_.Size();
}

size_t FlashLoaderPhone::PagesInUse() const {
    std::lock_guard lock(mutex_);
    return memory_.PagesInUse();
}

} // namespace vrdn::phonesim
