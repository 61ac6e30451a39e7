/*
 * Simulates the phone side of the USB flash-loader exchange and records everything the host does
 * to it. Bytes come in through OnBytes from a link or through Receive, and Feed routes them under
 * mutex_ by the current Step. Raw data goes to the block, loopback, IMEI or sink takers, and
 * everything else goes to the frame reader, whose complete frames drive OnFrame and OnRequest.
 * Replies gather in the buffer out_ points to while the lock is held, and OnBytes sends them after
 * release. Any violation sets Step::Broken, which stops feeding until Abort returns to Request,
 * and each step change wakes the waits on changed_.
 */
#include "phonesim/UsbCodePhone.h"

#include <algorithm>
#include <cstdio>

#include "phonesim/UsbCodeCodes.h"
#include "vrdn/platform/clock.h"

namespace vrdn::phonesim {

using namespace usbcode;

namespace {
// Every request frame is registered with two parameter words, and acknowledgements carry none.
constexpr unsigned kPacketParams = 2;

bool IsModeByte(uint8_t byte) {
    // A mode byte is the USB mode, the calibration mode, or any byte listed in kAnnouncedModes.
    return byte == kUsbMode || byte == kCalibrationMode ||
           std::find(std::begin(kAnnouncedModes), std::end(kAnnouncedModes), byte) !=
               std::end(kAnnouncedModes);
}
} // namespace

UsbCodePhone::UsbCodePhone(UsbCodeSettings settings)
    : settings_(std::move(settings)), memory_(settings_.FlashSize()), reader_(IdTable()) {}

FlashLoaderIdTable UsbCodePhone::IdTable() {
    FlashLoaderIdTable table;
    // These requests must come with flags 0.
    for (uint8_t id : {kStartReq, kUploadReq, kUploadReqSpare, kCleanReq, kResetReq, kLoopbackReq,
                       kSizedLoopbackReq, kFlashInfoReq})
        table.AddMessage(id, 0, kPacketParams);
    // Plain images carry their image kind, record groups their group.
    table.AddMessage(kStartReqEx, FlashLoaderIdTable::kAnyFlags, kPacketParams);
    // The IMEI requests must carry kImeiFlags.
    table.AddMessage(kImeiUploadReq, kImeiFlags, kPacketParams);
    table.AddMessage(kImeiDownloadReq, kImeiFlags, kPacketParams);
    for (uint8_t ack : {kImageOkAck, kFinishedAck, kMoreRecords})
        table.AddMessage(ack, 0, 0);
    return table;
}

// link_ and out_ point at this call's link and reply buffer only while Feed runs. This lets
// Violation log to the link's record and Send gather the replies. The replies and any hang-up
// happen after the mutex is released.
void UsbCodePhone::OnBytes(const uint8_t *data, size_t size, Link &link) {
    std::vector<uint8_t> out;
    bool leave = false;
    uint32_t delay = 0;
    {
        std::lock_guard lock(mutex_);
        link_ = &link;
        out_ = &out;
        Feed(data, size);
        out_ = nullptr;
        link_ = nullptr;
        // hungUp_ latches, so the line is dropped only once, however many chunks arrive after
        // hangUp_ was set.
        leave = hangUp_ && !hungUp_;
        hungUp_ = hungUp_ || leave;
        delay = hangUpDelay_;
    }
    if (!out.empty())
        link.Send(out);
    if (leave) {
        // The hang-up delay is read under the lock but slept outside it, so the accessors stay
        // usable meanwhile.
        platform::SleepMs(delay);
        link.Disconnect();
    }
}

// Without a link, violations reach only violations_, and a hang-up set here is not acted on. The
// caller takes the replies from out.
void UsbCodePhone::Receive(const uint8_t *data, size_t size, std::vector<uint8_t> &out) {
    std::lock_guard lock(mutex_);
    out_ = &out;
    Feed(data, size);
    out_ = nullptr;
}

void UsbCodePhone::Feed(const uint8_t *data, size_t size) {
    // Broken and an armed hang-up both drop the rest of the chunk without notice, while Gone
    // reports it once.
    while (size > 0 && step_ != Step::Broken && !hangUp_) {
        size_t used = 0;
        switch (step_) {
        case Step::Gone:
            Violation("bytes after the phone left");
            return;
        case Step::BlockData:
            used = TakeBlock(data, size);
            break;
        case Step::LoopData:
            used = TakeRound(data, size);
            break;
        case Step::ImeiData:
            used = TakeImei(data, size);
            break;
        case Step::Sink:
            // The sink swallows the rest of every chunk for good and only counts the bytes.
            sinkBytes_ += size;
            used = size;
            break;
        default:
            // Request and every Ack, End and Start step read frames.
            used = TakeFrameBytes(data, size);
        }
        data += used;
        size -= used;
    }
}

size_t UsbCodePhone::TakeFrameBytes(const uint8_t *data, size_t size) {
    // Mode bytes are single bytes, recognised only in Request and only where a new frame would
    // begin. The same value inside a frame goes to the reader.
    if (step_ == Step::Request && frameStart_ && IsModeByte(data[0])) {
        ModeByte(data[0]);
        return 1;
    }
    const size_t used = reader_.Take(data, size);
    frameStart_ = false;
    switch (reader_.State()) {
    case FlashLoaderFrameReader::Status::Error:
        Violation(reader_.Error());
        break;
    case FlashLoaderFrameReader::Status::Frame: {
        const FlashLoaderFrame frame = reader_.Frame();
        // The reader is reset before OnFrame, so the next bytes start a fresh frame.
        reader_.Reset();
        frameStart_ = true;
        frames_.push_back(frame);
        ++framesSeen_;
        OnFrame(frame);
        // hangUpAfterFrames counts frames since the last SetFaults. For example, 3 hangs up after
        // the third frame, and Feed drops the rest.
        if (faults_.hangUpAfterFrames && framesSeen_ >= *faults_.hangUpAfterFrames)
            hangUp_ = true;
        changed_.notify_all();
        break;
    }
    case FlashLoaderFrameReader::Status::NeedMore:
        break;
    }
    return used;
}

void UsbCodePhone::ModeByte(uint8_t byte) {
    modeBytes_.push_back(byte);
    // wrongEcho is one-shot: the first mode byte after arming is answered with it, and later ones
    // echo themselves.
    const uint8_t echo = faults_.wrongEcho.value_or(byte);
    faults_.wrongEcho.reset();
    Send(&echo, 1);
    changed_.notify_all();
}

void UsbCodePhone::OnFrame(const FlashLoaderFrame &frame) {
    switch (step_) {
    case Step::Request:
        OnRequest(frame);
        return;
    case Step::BlockAck:
        if (ExpectAck(frame, kImageOkAck)) {
            SetStep(Step::BlockData);
            // A zero-sized block takes no data bytes, so it is finished at once instead of waiting
            // in BlockData.
            if (download_.blockSize == 0)
                BlockDone();
        }
        return;
    case Step::FinalAck:
        if (ExpectAck(frame, kFinishedAck)) {
            // finishing_ tells whether FP_Finished ended a download or an upload, so the right
            // record is marked finished.
            if (finishing_ == Finishing::Transfer)
                transfers_.back().finished = true;
            else if (finishing_ == Finishing::Upload)
                uploads_.back().finished = true;
            SetStep(Step::Request);
        }
        return;
    case Step::GroupEnd:
        // After a Nucleus group, FP_MoreRecords finishes it, and the host must go on with the
        // WinMobile group's start.
        if (frame.id == kMoreRecords && download_.group == kNucleusGroup) {
            transfers_.back().finished = true;
            SetStep(Step::GroupStart);
        } else if (ExpectAck(frame, kFinishedAck)) {
            transfers_.back().finished = true;
            SetStep(Step::Request);
        }
        return;
    case Step::GroupStart:
        // The 4K-page bit is masked off, so either WinMobile start form is accepted here.
        if (frame.id == kStartReqEx && (frame.flags & ~kFourKPageBit) == kWinMobileGroup) {
            StartGroup(frame);
            return;
        }
        Violation("FP_MoreRecords not followed by the WinMobile group's start: " + frame.Describe());
        return;
    case Step::UploadAck:
        if (ExpectAck(frame, kImageOkAck))
            SendUploadBlock();
        return;
    case Step::LoopAck:
        if (ExpectAck(frame, kImageOkAck))
            SetStep(Step::LoopData);
        return;
    default:
        Violation("frame while the phone expects data: " + frame.Describe());
    }
}

void UsbCodePhone::OnRequest(const FlashLoaderFrame &frame) {
    // Reset, sized loopback and flash info take exactly the parameters 0, 0, so a reset with
    // params {0, 1} breaks the phone.
    const bool bare = frame.id == kResetReq || frame.id == kSizedLoopbackReq || frame.id == kFlashInfoReq;
    if (bare && (frame.params.size() != kPacketParams || frame.params[0] != 0 || frame.params[1] != 0)) {
        Violation("a request that takes the parameters 0, 0 came with others: " + frame.Describe());
        return;
    }
    switch (frame.id) {
    case kStartReq:
        StartImage(frame);
        return;
    case kStartReqEx:
        if (frame.flags == kWinMobileGroup || frame.flags == (kWinMobileGroup | kFourKPageBit) ||
            frame.flags == kNucleusGroup)
            StartGroup(frame);
        else
            StartImage(frame);
        return;
    case kUploadReq:
    case kUploadReqSpare:
        StartUpload(frame);
        return;
    case kCleanReq:
        Erase(frame);
        return;
    case kResetReq:
        Reset();
        return;
    case kLoopbackReq: {
        // The settings' size wins. Otherwise the host's requested size is used, capped at 0x10000,
        // so 0x20000 gives 0x10000. A zero size runs no rounds.
        const uint32_t size =
            settings_.loopbackSize ? settings_.loopbackSize : std::min<uint32_t>(frame.params[1], 0x10000);
        const uint32_t count = size == 0 ? 0 : settings_.loopCount;
        loopbacks_.push_back({frame.params[0], frame.params[1], size, count, 0});
        Reply(kTestRequest, size, count);
        StartLoop(size, count);
        return;
    }
    case kSizedLoopbackReq:
        ++sizedLoopbackStarts_;
        SetStep(Step::Sink);
        return;
    case kFlashInfoReq:
        FlashInfo();
        return;
    case kImeiUploadReq:
        ImeiUpload(frame);
        return;
    case kImeiDownloadReq:
        ImeiDownload(frame);
        return;
    default:
        // Acknowledgement ids are in the table too, so one arriving as a request ends here.
        Violation("acknowledgement without an exchange: " + frame.Describe());
    }
}

bool UsbCodePhone::ExpectAck(const FlashLoaderFrame &frame, uint8_t id) {
    // An acknowledgement matches only when it has the expected id and no parameter words.
    if (frame.id == id && frame.params.empty())
        return true;
    char text[64];
    std::snprintf(text, sizeof text, "waiting for acknowledgement 0x%02X, received ", id);
    Violation(text + frame.Describe());
    return false;
}

// Every violation is kept, and copied to the link's record when a link is present. It breaks the
// phone: the reader is cleared and Feed stops until Abort.
void UsbCodePhone::Violation(const std::string &text) {
    violations_.push_back(text);
    if (link_)
        link_->Record().Violation(text);
    reader_.Reset();
    frameStart_ = true;
    SetStep(Step::Broken);
}

void UsbCodePhone::SetStep(Step step) {
    step_ = step;
    changed_.notify_all();
}

void UsbCodePhone::SetSettings(const UsbCodeSettings &settings) {
    std::lock_guard lock(mutex_);
    settings_ = settings;
}

// New faults restart the reply, frame and block-plan counts and end any silence, so the counts in
// the faults are relative to this call.
void UsbCodePhone::SetFaults(UsbCodeFaults faults) {
    std::lock_guard lock(mutex_);
    faults_ = std::move(faults);
    repliesSent_ = 0;
    framesSeen_ = 0;
    blockPlan_ = 0;
    silent_ = false;
}

void UsbCodePhone::Abort() {
    std::lock_guard lock(mutex_);
    reader_.Reset();
    frameStart_ = true;
    // A phone that has left stays Gone, and any other step, Broken included, returns to waiting
    // for a request.
    if (step_ != Step::Gone)
        SetStep(Step::Request);
}

// Also returns true when the phone broke or left, so a true result does not by itself mean a clean
// Request. It returns false only on timeout.
bool UsbCodePhone::WaitForRequest(std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] {
        return (step_ == Step::Request && frameStart_) || step_ == Step::Broken || step_ == Step::Gone;
    });
}

bool UsbCodePhone::WaitForLeave(std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return step_ == Step::Gone; });
}

std::vector<std::string> UsbCodePhone::Violations() const {
    std::lock_guard lock(mutex_);
    return violations_;
}

std::vector<FlashLoaderFrame> UsbCodePhone::Frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

std::vector<UsbCodeTransfer> UsbCodePhone::Transfers() const {
    std::lock_guard lock(mutex_);
    return transfers_;
}

std::vector<UsbCodeRecord> UsbCodePhone::Records() const {
    std::lock_guard lock(mutex_);
    return records_;
}

std::vector<UsbCodeErase> UsbCodePhone::Erases() const {
    std::lock_guard lock(mutex_);
    return erases_;
}

std::vector<UsbCodeUpload> UsbCodePhone::Uploads() const {
    std::lock_guard lock(mutex_);
    return uploads_;
}

std::vector<UsbCodeLoopback> UsbCodePhone::Loopbacks() const {
    std::lock_guard lock(mutex_);
    return loopbacks_;
}

std::vector<uint8_t> UsbCodePhone::ModeBytes() const {
    std::lock_guard lock(mutex_);
    return modeBytes_;
}

uint64_t UsbCodePhone::SinkBytes() const {
    std::lock_guard lock(mutex_);
    return sinkBytes_;
}

unsigned UsbCodePhone::SizedLoopbackStarts() const {
    std::lock_guard lock(mutex_);
    return sizedLoopbackStarts_;
}

unsigned UsbCodePhone::FlashInfoRequests() const {
    std::lock_guard lock(mutex_);
    return flashInfoRequests_;
}

unsigned UsbCodePhone::Resets() const {
    std::lock_guard lock(mutex_);
    return resets_;
}

// True as soon as a hang-up is armed, before the line has actually been dropped.
bool UsbCodePhone::HasLeft() const {
    std::lock_guard lock(mutex_);
    return step_ == Step::Gone || hangUp_;
}

std::vector<uint8_t> UsbCodePhone::Imei() const {
    std::lock_guard lock(mutex_);
    return imei_;
}

void UsbCodePhone::SetImei(std::vector<uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    imei_ = std::move(bytes);
}

// Reads and writes go through the same simulated flash that downloads fill.
std::vector<uint8_t> UsbCodePhone::ReadMemory(uint64_t address, size_t length) const {
    std::lock_guard lock(mutex_);
    return memory_.Read(address, length);
}

void UsbCodePhone::WriteMemory(uint64_t address, const std::vector<uint8_t> &bytes) {
    std::lock_guard lock(mutex_);
    memory_.Write(address, bytes.data(), bytes.size());
}

uint64_t UsbCodePhone::FlashSize() const {
    std::lock_guard lock(mutex_);
    return settings_.FlashSize();
}

} // namespace vrdn::phonesim
