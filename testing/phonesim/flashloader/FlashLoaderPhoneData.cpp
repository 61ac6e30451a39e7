// Erase, read-back, device records and the short commands as the phone runs
// them.

#include <algorithm>
#include <cstdio>

#include "phonesim/FlashLoaderCodes.h"
#include "phonesim/FlashLoaderPhone.h"
#include "phonesim/FlashLoaderSum.h"
#include "vrdn/formats/FlashLoaderFrame.h"

namespace vrdn::phonesim {

using namespace flashloader;

namespace {
// Carries out the phone's side of erase, read-back, device record download and upload, the memory
// size query, the RPMB key and reset. Each request is checked first, and a malformed one is logged
// as a violation with no reply. Read-back keeps its progress in upload_: StartUpload sets it up,
// then AnnounceBlock and SendBlock alternate, one announcement and one raw block per round, until
// kFinished. Device record downloads go through device_: StartDeviceDownload checks the length
// against kKinds, and TakeDeviceData buffers the bytes and stores them under their record once the
// sum matches. Every handler that replies ends by setting the step it expects next;
// kMemorySizeLength is the 12 the size query must carry and is echoed in its answer.
constexpr uint32_t kMemorySizeLength = 12;

// One device record: its download and upload ids, the inclusive range of download lengths, and the
// two upload lengths the phone accepts.
struct RecordKind {
    uint16_t download;
    uint16_t upload;
    DeviceRecord record;
    uint32_t shortest;
    uint32_t longest;
    // Kinds with one upload length list it twice, so a check against both entries accepts only
    // that one.
    uint32_t uploadLengths[2];
};
constexpr RecordKind kKinds[] = {
    {kImeiDownload, kImeiUpload, DeviceRecord::Imei, 15, 30, {15, 30}},
    {kKeyBoxDownload, kKeyBoxUpload, DeviceRecord::KeyBox, 16, 16, {16, 16}},
    {kCkdataDownload, kCkdataUpload, DeviceRecord::Ckdata, 2400, 2400, {2400, 2400}},
    {kDevInfoDownload, kDevInfoUpload, DeviceRecord::DevInfo, 1, 4096, {4096, 4096}},
};

// Matches an id against both the download and the upload id of each kind, so one lookup serves
// both directions.
const RecordKind &KindOf(uint16_t id) {
    for (const RecordKind &kind : kKinds)
        if (kind.download == id || kind.upload == id)
            return kind;
    // An id that no entry matches gets the IMEI entry.
    return kKinds[0];
}

// IMEI downloads take exactly one (15) or two (30) numbers, not anything in between; every other
// kind takes any length within its range, so DevInfo takes 1 to 4096.
bool DownloadLengthFits(const RecordKind &kind, uint32_t length) {
    if (kind.record == DeviceRecord::Imei)
        return length == 15 || length == 30;
    return length >= kind.shortest && length <= kind.longest;
}
} // namespace

void FlashLoaderPhone::Erase(const FlashLoaderFrame &frame) {
    // The sector form carries sector numbers, and the byte form carries byte addresses.
    const bool sectorForm = frame.id == kCleanReqSector;
    FlashLoaderErase erase{frame.params[0], frame.params[1], sectorForm, false};
    if (sectorForm) {
        erase.first = uint64_t{frame.params[0]} << kSectorShift;
        // The end is widened to the last byte of its sector: sectors 0x7FFFFF to 0x800000 give 4
        // GiB - 512 up to 4 GiB + 511.
        erase.last = (uint64_t{frame.params[1]} << kSectorShift) + ((1u << kSectorShift) - 1);
        // Only the end is checked, so a sector range that starts below 4 GiB but ends above it is
        // accepted.
        if (erase.last < kSectorFormFrom) {
            Violation("sector-address erase ending below 4 GiB: " + frame.Describe());
            return;
        }
    } else {
        // In the byte form, first and last both 0 stand for the whole flash, so byte 0 alone
        // cannot be erased by range.
        erase.whole = erase.first == 0 && erase.last == 0;
    }
    // A whole-flash erase skips the bounds check; a range must be ordered and end inside the
    // flash, with last inclusive.
    if (!erase.whole && (erase.first > erase.last || erase.last >= memory_.Size())) {
        Violation("erase range outside the flash: " + frame.Describe());
        return;
    }
    // An erase is logged only once it has passed the checks.
    erases_.push_back(erase);
    if (erase.whole)
        memory_.EraseAll();
    else
        memory_.Erase(erase.first, erase.last);
    // The short reply is 8 bytes: the code followed by zeros.
    ReplySized(kCleanDone, formats::FlashLoaderReply::kShortSize, {});
}

void FlashLoaderPhone::StartUpload(const FlashLoaderFrame &frame) {
    const bool sectorForm = frame.id == kUploadReqSector;
    // Sector numbers are shifted into byte addresses; 0x800000 becomes 4 GiB.
    const uint64_t address = sectorForm ? uint64_t{frame.params[0]} << kSectorShift : frame.params[0];
    if (sectorForm && address < kSectorFormFrom) {
        Violation("sector-address read-back below 4 GiB: " + frame.Describe());
        return;
    }
    if (frame.params[2] != 0) {
        Violation("third read-back parameter is not 0: " + frame.Describe());
        return;
    }
    // The read-back is logged before the refusal and range checks, so refused read-backs also show
    // up, marked unfinished.
    uploads_.push_back({address, frame.params[1], sectorForm, false});
    uint8_t refusal;
    if (TakeRefusal(refusal)) {
        Reply(refusal);
        return;
    }
    // A range running past the flash is answered with kAddrWrong rather than logged as a
    // violation: sector 0xFFFFFF with 0x400 bytes ends 0x200 bytes beyond 8 GiB.
    if (!memory_.Contains(address, frame.params[1])) {
        Reply(kAddrWrong);
        return;
    }
    // Clears the offset and flags left over from a previous read-back.
    upload_ = {};
    upload_.address = address;
    upload_.length = frame.params[1];
    // A zero-length read-back sends no block and goes straight to the final acknowledgement.
    if (upload_.length == 0) {
        Reply(kFinished);
        SetStep(Step::UploadFinalAck);
        return;
    }
    AnnounceBlock();
}

void FlashLoaderPhone::AnnounceBlock() {
    // left is what is still unsent; a block size setting of 0 means no limit, so the whole
    // remainder goes in one block.
    const uint32_t left = upload_.length - upload_.offset;
    uint32_t block = settings_.uploadBlockSize ? std::min(settings_.uploadBlockSize, left) : left;
    // The oversized-block fault fires once and announces one byte more than remains, for example
    // 0x401 for a 0x400-byte read-back.
    if (faults_.oversizedUploadBlock) {
        faults_.oversizedUploadBlock = false;
        block = left + 1;
    }
    upload_.block = block;
    // The second word is 0 on the first announcement and the fault's uploadWord2 on every later
    // one.
    Reply(kImageOk, block, upload_.first ? 0 : faults_.uploadWord2);
    upload_.first = false;
    SetStep(Step::UploadAck);
}

void FlashLoaderPhone::SendBlock() {
    // Reads exactly the announced block, which with the oversized fault reaches one byte past the
    // requested range.
    const std::vector<uint8_t> bytes = memory_.Read(upload_.address + upload_.offset, upload_.block);
    Send(bytes.data(), bytes.size());
    upload_.offset += upload_.block;
    // The short-upload fault fires once and ends the read-back after this block even if bytes
    // remain; the >= check also ends an oversized block that overshoots the length.
    const bool cut = faults_.shortUpload;
    faults_.shortUpload = false;
    if (upload_.offset >= upload_.length || cut) {
        Reply(kFinished);
        SetStep(Step::UploadFinalAck);
        return;
    }
    AnnounceBlock();
}

void FlashLoaderPhone::StartDeviceDownload(const FlashLoaderFrame &frame) {
    const RecordKind &kind = KindOf(frame.id);
    // Clears bytes buffered by any earlier download.
    device_ = {};
    device_.id = frame.id;
    device_.length = frame.params[0];
    device_.sum = frame.params[1];
    // A bad length is logged before any refusal is consumed, so a pending refusal is kept for the
    // next request.
    if (!DownloadLengthFits(kind, device_.length)) {
        Violation("device record download of a wrong length: " + frame.Describe());
        return;
    }
    uint8_t refusal;
    if (TakeRefusal(refusal)) {
        Reply(refusal);
        // Only kFailed ends the download. Any other refusal code is sent and is then followed by
        // kImageOk, and the data step follows as usual.
        if (refusal == kFailed) {
            SetStep(Step::DeviceFinalAck);
            return;
        }
    }
    Reply(kImageOk);
    SetStep(Step::DeviceData);
}

size_t FlashLoaderPhone::TakeDeviceData(const uint8_t *data, size_t size) {
    // Takes no more than the record still needs and returns the count, so the caller keeps any
    // following bytes for the next frame.
    const size_t take = std::min<size_t>(size, device_.length - device_.bytes.size());
    device_.bytes.insert(device_.bytes.end(), data, data + take);
    if (device_.bytes.size() == device_.length) {
        const uint8_t sum = FlashLoaderSum(device_.bytes.data(), device_.bytes.size());
        // The sum is the 8-bit wrapping sum of every byte. On a mismatch nothing is stored, no
        // reply is sent, and the step stays as it was.
        if (sum != device_.sum) {
            char text[80];
            std::snprintf(text, sizeof text, "device record sum 0x%X announced, 0x%X received", device_.sum,
                          sum);
            Violation(text);
            return take;
        }
        std::vector<uint8_t> &stored = DeviceBytes(KindOf(device_.id).record);
        // The stored record only grows. A shorter download overwrites its start and keeps older
        // bytes behind it, so 4096 DevInfo bytes followed by a 1-byte download leave bytes 1 to
        // 4095 as they were.
        if (stored.size() < device_.bytes.size())
            stored.resize(device_.bytes.size(), 0);
        std::copy(device_.bytes.begin(), device_.bytes.end(), stored.begin());
        Reply(kFinished, sum);
        SetStep(Step::DeviceFinalAck);
    }
    return take;
}

void FlashLoaderPhone::DeviceUpload(const FlashLoaderFrame &frame) {
    const RecordKind &kind = KindOf(frame.id);
    const uint32_t length = frame.params[0];
    // DevInfo uploads accept only 4096 even though downloads may be shorter, and the second
    // parameter must be 0.
    if ((length != kind.uploadLengths[0] && length != kind.uploadLengths[1]) || frame.params[1] != 0) {
        Violation("device record upload of a wrong length: " + frame.Describe());
        return;
    }
    // The data stand where a reply's words would.
    const size_t replyLength = formats::FlashLoaderReply::kWordsOffset + length;
    // code stays kFinished unless a refusal is pending.
    uint8_t code = kFinished;
    TakeRefusal(code);
    // The body is zero-filled to the requested length, so a refused upload sends zeros and a
    // shorter stored record is padded. A stored 1-byte DevInfo read back at 4096 gives that byte
    // and 4095 zeros.
    std::vector<uint8_t> body(length, 0);
    if (code == kFinished) {
        const std::vector<uint8_t> &stored = DeviceBytes(kind.record);
        std::copy_n(stored.begin(), std::min<size_t>(stored.size(), length), body.begin());
    }
    ReplySized(code, replyLength, body);
    SetStep(Step::DeviceFinalAck);
}

void FlashLoaderPhone::MemorySizeQuery(const FlashLoaderFrame &frame) {
    // Both the announced reply length (12) and the second parameter (0) are checked.
    if (frame.params[0] != kMemorySizeLength || frame.params[1] != 0) {
        Violation("memory size query with wrong parameters: " + frame.Describe());
        return;
    }
    uint8_t refusal;
    if (TakeRefusal(refusal)) {
        Reply(refusal);
    } else {
        // A configured reportedMemorySize replaces the real flash size. The 64-bit size goes out
        // as a low and a high word: 1 << 32 gives 0 and 1.
        const uint64_t size = settings_.reportedMemorySize.value_or(memory_.Size());
        Reply(kFinished, kMemorySizeLength, static_cast<uint32_t>(size), static_cast<uint32_t>(size >> 32));
    }
    // The phone waits for the final acknowledgement whether the query was refused or answered.
    SetStep(Step::DeviceFinalAck);
}

void FlashLoaderPhone::RpmbKey() {
    // Every request is counted, refused ones too.
    ++rpmbKeys_;
    uint8_t code = kFinished;
    TakeRefusal(code);
    // No step is set, so the phone does not wait for an acknowledgement.
    Reply(code, settings_.rpmbWord);
}

void FlashLoaderPhone::Reset(const FlashLoaderFrame &frame) {
    if (frame.params[0] != 0 || frame.params[1] != 0) {
        Violation("reset request with parameters: " + frame.Describe());
        return;
    }
    // The reset sends no reply. hangUp_ with the configured delay makes the phone leave, and
    // Step::Gone refuses whatever follows.
    ++resets_;
    hangUp_ = true;
    hangUpDelay_ = settings_.resetDelayMs;
    SetStep(Step::Gone);
}

std::vector<uint8_t> &FlashLoaderPhone::DeviceBytes(DeviceRecord record) { return deviceData_[record]; }

} // namespace vrdn::phonesim
