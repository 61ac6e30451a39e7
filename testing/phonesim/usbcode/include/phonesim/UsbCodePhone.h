#pragma once
// The phone's side of the download tool code set over the USB virtual COM
// port: command packets and acknowledgements cut by the flash-loader frame
// reader with this code set's own id table, one-byte mode commands, data
// blocks, loop-back data. It checks every frame, keeps a sparse flash of the
// configured geometry (unwritten and erased bytes read 0xFF) and answers as
// the phone's flash loader does. Faults are armed by the test. Every public
// call is thread-safe: the transport feeds it from its own thread.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "phonesim/FlashLoaderFrameReader.h"
#include "phonesim/FlashLoaderMemory.h"
#include "phonesim/PhoneSide.h"
#include "phonesim/UsbCodeJournal.h"
#include "phonesim/UsbCodeScript.h"

namespace vrdn::phonesim {

class UsbCodePhone : public PhoneSide {
public:
    explicit UsbCodePhone(UsbCodeSettings settings = {});

    // The frames this phone accepts: ids, flags and parameter counts.
    static FlashLoaderIdTable IdTable();

    void OnBytes(const uint8_t *data, size_t size, Link &link) override;
    // Without a transport: consumes host bytes and appends the answer to out.
    void Receive(const uint8_t *data, size_t size, std::vector<uint8_t> &out);

    void SetSettings(const UsbCodeSettings &settings);
    // Arms faults; their reply and block counts start now.
    void SetFaults(UsbCodeFaults faults);
    // The host gave up: wait for a new request.
    void Abort();

    // Waits until the phone waits for a new request (or is broken or gone).
    bool WaitForRequest(std::chrono::milliseconds limit) const;
    // Waits until the phone left (a reset).
    bool WaitForLeave(std::chrono::milliseconds limit) const;

    std::vector<std::string> Violations() const;
    std::vector<FlashLoaderFrame> Frames() const;
    std::vector<UsbCodeTransfer> Transfers() const;
    std::vector<UsbCodeRecord> Records() const;
    std::vector<UsbCodeErase> Erases() const;
    std::vector<UsbCodeUpload> Uploads() const;
    std::vector<UsbCodeLoopback> Loopbacks() const;
    std::vector<uint8_t> ModeBytes() const;
    // Bytes received after the sized loop-back's start packet.
    uint64_t SinkBytes() const;
    unsigned SizedLoopbackStarts() const;
    unsigned FlashInfoRequests() const;
    unsigned Resets() const;
    bool HasLeft() const;

    std::vector<uint8_t> Imei() const;
    void SetImei(std::vector<uint8_t> bytes);

    std::vector<uint8_t> ReadMemory(uint64_t address, size_t length) const;
    void WriteMemory(uint64_t address, const std::vector<uint8_t> &bytes);
    uint64_t FlashSize() const;

private:
    enum class Step {
        Request,
        BlockAck,   // FP_ImageOK_ACK before a download block
        BlockData,  // a download block
        FinalAck,   // FP_FinishedAck
        GroupEnd,   // FP_FinishedAck, or FP_MoreRecords after the Nucleus group
        GroupStart, // the WinMobile group's FP_StartReqEx
        UploadAck,  // FP_ImageOK_ACK before a read-back block
        LoopAck,    // FP_ImageOK_ACK before the loop-back rounds
        LoopData,   // one loop-back round
        Sink,       // sized loop-back data, for good
        ImeiData,
        Broken,
        Gone,
    };

    // One running download: a plain image or a record group.
    struct Download {
        bool records = false;
        uint64_t address = 0;
        uint64_t length = 0; // image bytes, or records left
        uint32_t slot = 0;   // bytes of one record with its header
        uint8_t group = 0;
        uint64_t offset = 0;
        std::vector<uint8_t> block; // records only: plain blocks go straight to the flash
        uint32_t blockSize = 0;
        uint32_t blockReceived = 0;
        uint8_t blockSum = 0;
        uint8_t lastSum = 0;
        bool sent = false;
    };
    // Which record the next FP_FinishedAck completes.
    enum class Finishing { Transfer, Upload, Other };

    struct Upload {
        uint64_t address = 0;
        uint32_t size = 0;
        bool spare = false;
        uint32_t offset = 0;
        uint32_t block = 0;
        uint8_t lastSum = 0;
        bool sent = false;
    };
    struct Loop {
        uint32_t size = 0;
        uint32_t left = 0;
        std::vector<uint8_t> round;
    };

    // Dispatch (UsbCodePhone.cpp).
    void Feed(const uint8_t *data, size_t size);
    size_t TakeFrameBytes(const uint8_t *data, size_t size);
    void OnFrame(const FlashLoaderFrame &frame);
    void OnRequest(const FlashLoaderFrame &frame);
    void ModeByte(uint8_t byte);
    bool ExpectAck(const FlashLoaderFrame &frame, uint8_t id);
    void Violation(const std::string &text);
    void SetStep(Step step);

    // Replies (UsbCodePhoneReplies.cpp).
    void Reply(uint8_t code, uint32_t w1 = 0, uint32_t w2 = 0);
    void ReplySized(uint8_t code, size_t length, const std::vector<uint8_t> &body);
    void Send(const uint8_t *data, size_t size);
    bool TakeRefusal();
    UsbCodeBlock NextBlock();
    static uint32_t SumWord(UsbCodeSumWord word, uint8_t sum);

    // Downloads (UsbCodePhoneDownload.cpp).
    void StartImage(const FlashLoaderFrame &frame);
    void StartGroup(const FlashLoaderFrame &frame);
    void AskBlock();
    size_t TakeBlock(const uint8_t *data, size_t size);
    void BlockDone();
    void StoreRecords();
    void StoreRecordData(uint32_t address, const uint8_t *data, uint32_t length);
    void FinishDownload();

    // Read-back, erase, loop-backs, information, IMEI, reset (UsbCodePhoneService.cpp).
    void StartUpload(const FlashLoaderFrame &frame);
    void AnnounceUploadBlock();
    void SendUploadBlock();
    std::vector<uint8_t> FlashBytes(uint64_t streamOffset, uint32_t length, bool spare) const;
    void Erase(const FlashLoaderFrame &frame);
    void StartLoop(uint32_t size, uint32_t count);
    size_t TakeRound(const uint8_t *data, size_t size);
    void FlashInfo();
    void ImeiUpload(const FlashLoaderFrame &frame);
    void ImeiDownload(const FlashLoaderFrame &frame);
    size_t TakeImei(const uint8_t *data, size_t size);
    void Reset();

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    UsbCodeSettings settings_;
    UsbCodeFaults faults_;
    FlashLoaderMemory memory_;
    FlashLoaderFrameReader reader_;
    bool frameStart_ = true;
    Step step_ = Step::Request;
    Finishing finishing_ = Finishing::Other;
    std::vector<uint8_t> *out_ = nullptr;
    Link *link_ = nullptr; // only during OnBytes

    unsigned repliesSent_ = 0;
    unsigned framesSeen_ = 0;
    size_t blockPlan_ = 0;
    bool silent_ = false;
    bool hangUp_ = false;
    bool hungUp_ = false;
    uint32_t hangUpDelay_ = 0;

    Download download_;
    Upload upload_;
    Loop loop_;
    uint32_t imeiLength_ = 0;
    uint32_t imeiSum_ = 0;
    std::vector<uint8_t> imeiIncoming_;

    std::vector<std::string> violations_;
    std::vector<FlashLoaderFrame> frames_;
    std::vector<UsbCodeTransfer> transfers_;
    std::vector<UsbCodeRecord> records_;
    std::vector<UsbCodeErase> erases_;
    std::vector<UsbCodeUpload> uploads_;
    std::vector<UsbCodeLoopback> loopbacks_;
    std::vector<uint8_t> modeBytes_;
    std::vector<uint8_t> imei_;
    uint64_t sinkBytes_ = 0;
    unsigned sizedLoopbackStarts_ = 0;
    unsigned flashInfoRequests_ = 0;
    unsigned resets_ = 0;
};

} // namespace vrdn::phonesim
