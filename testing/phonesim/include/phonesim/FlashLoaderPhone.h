#pragma once
// The phone's side of the flash-loader message protocol: a byte-stream state
// machine that checks every frame the host sends, keeps a sparse flash of at
// least 8 GiB, and answers as the flash loader in a phone does. Faults are
// armed by the test. Every public call is thread-safe: the transport feeds it
// from its own thread while the test inspects it. Violations go to the
// transport's journal too.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "phonesim/FlashLoaderFrameReader.h"
#include "phonesim/FlashLoaderJournal.h"
#include "phonesim/FlashLoaderMemory.h"
#include "phonesim/FlashLoaderScript.h"
#include "phonesim/PhoneSide.h"

namespace vrdn::phonesim {

class FlashLoaderPhone : public PhoneSide {
public:
    explicit FlashLoaderPhone(uint64_t memorySize = FlashLoaderMemory::kMinimumSize,
                              FlashLoaderSettings settings = {});

    void OnBytes(const uint8_t *data, size_t size, Link &link) override;
    // Without a transport: consumes host bytes and appends the answer to out.
    void Receive(const uint8_t *data, size_t size, std::vector<uint8_t> &out);

    void SetSettings(const FlashLoaderSettings &settings);
    // Arms faults; their reply and frame counts start now.
    void SetFaults(FlashLoaderFaults faults);
    // The host gave up in the middle of an exchange: wait for a new request.
    void Abort();

    // Waits until the phone waits for a new request (or has left); false on
    // time-out.
    bool WaitForRequest(std::chrono::milliseconds limit) const;
    // Waits until count frames in all have come; false on time-out.
    bool WaitForFrames(size_t count, std::chrono::milliseconds limit) const;

    std::vector<std::string> Violations() const;
    std::vector<FlashLoaderFrame> Frames() const;
    std::vector<FlashLoaderTransfer> Transfers() const;
    std::vector<FlashLoaderErase> Erases() const;
    std::vector<FlashLoaderUpload> Uploads() const;
    std::vector<FlashLoaderRecord> Records() const;
    unsigned AutoCloses() const;
    unsigned RpmbKeyRequests() const;
    unsigned Resets() const;
    bool HasLeft() const;

    std::vector<uint8_t> DeviceData(DeviceRecord record) const;
    void SetDeviceData(DeviceRecord record, std::vector<uint8_t> bytes);

    std::vector<uint8_t> ReadMemory(uint64_t address, size_t length) const;
    void WriteMemory(uint64_t address, const std::vector<uint8_t> &bytes);
    uint64_t MemorySize() const;
    size_t PagesInUse() const;

private:
    enum class Step {
        Request,
        ImageAck,
        ImageData,
        ImageFinalAck,
        RecordAck,
        RecordData,
        RecordEnd,
        RecordRestart,
        UploadAck,
        UploadFinalAck,
        DeviceData,
        DeviceFinalAck,
        Broken,
        Gone,
    };

    struct ImageState {
        uint64_t address = 0;
        uint32_t size = 0;
        uint64_t offset = 0; // bytes of whole sectors received
        uint32_t sector = 0;
        uint32_t sectorReceived = 0;
        uint8_t sum = 0;
        uint8_t lastSum = 0;
        bool sent = false; // a sector is complete
        bool skip = false; // the first FP_ImageOK carried the marker
    };
    struct RecordState {
        uint8_t group = 0;
        uint32_t recordLength = 0;
        uint32_t left = 0;
        std::vector<uint8_t> batch;
        size_t batchReceived = 0;
        uint8_t lastSum = 0;
        bool sent = false; // a batch came since the last reported sum
    };
    struct UploadState {
        uint64_t address = 0;
        uint32_t length = 0;
        uint32_t offset = 0;
        uint32_t block = 0;
        bool first = true;
    };
    struct DeviceState {
        uint16_t id = 0;
        uint32_t length = 0;
        uint32_t sum = 0;
        std::vector<uint8_t> bytes;
    };

    // Dispatch (FlashLoaderPhone.cpp).
    void Feed(const uint8_t *data, size_t size, std::vector<uint8_t> &out);
    void OnFrame(const FlashLoaderFrame &frame);
    void OnRequest(const FlashLoaderFrame &frame);
    size_t OnData(const uint8_t *data, size_t size);
    void Violation(const std::string &text);
    void ExpectAck(const FlashLoaderFrame &frame, uint16_t id);
    // Replies through the armed faults: noise first, silence, hang-up.
    void Reply(uint8_t code, uint32_t w1 = 0, uint32_t w2 = 0, uint32_t w3 = 0);
    void ReplySized(uint8_t code, size_t length, const std::vector<uint8_t> &body);
    void Send(const uint8_t *data, size_t size);
    bool TakeRefusal(uint8_t &code);
    FlashLoaderSector NextSector();
    uint32_t SumFor(SumWord word, uint8_t sum) const;
    void SetStep(Step step);

    // Image and record downloads (FlashLoaderPhoneImage.cpp).
    void StartImage(const FlashLoaderFrame &frame);
    void AskSector();
    size_t TakeSector(const uint8_t *data, size_t size);
    void FinishImage();
    void StartRecords(const FlashLoaderFrame &frame);
    void AskBatch();
    size_t TakeBatch(const uint8_t *data, size_t size);
    void StoreBatch();

    // Erase, read-back, device data and commands (FlashLoaderPhoneData.cpp).
    void Erase(const FlashLoaderFrame &frame);
    void StartUpload(const FlashLoaderFrame &frame);
    void AnnounceBlock();
    void SendBlock();
    void StartDeviceDownload(const FlashLoaderFrame &frame);
    size_t TakeDeviceData(const uint8_t *data, size_t size);
    void DeviceUpload(const FlashLoaderFrame &frame);
    void MemorySizeQuery(const FlashLoaderFrame &frame);
    void RpmbKey();
    void Reset(const FlashLoaderFrame &frame);
    std::vector<uint8_t> &DeviceBytes(DeviceRecord record);

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    FlashLoaderMemory memory_;
    FlashLoaderSettings settings_;
    FlashLoaderFaults faults_;
    FlashLoaderFrameReader reader_;
    Step step_ = Step::Request;
    std::vector<uint8_t> *out_ = nullptr;
    Link *link_ = nullptr; // only during OnBytes

    unsigned repliesSent_ = 0;
    unsigned framesSeen_ = 0;
    size_t sectorPlan_ = 0;
    bool hangUp_ = false;
    uint32_t hangUpDelay_ = 0;
    bool hungUp_ = false;
    bool silent_ = false;

    ImageState image_;
    RecordState records_;
    UploadState upload_;
    DeviceState device_;

    std::vector<std::string> violations_;
    std::vector<FlashLoaderFrame> frames_;
    std::vector<FlashLoaderTransfer> transfers_;
    std::vector<FlashLoaderErase> erases_;
    std::vector<FlashLoaderUpload> uploads_;
    std::vector<FlashLoaderRecord> recordsStored_;
    std::map<DeviceRecord, std::vector<uint8_t>> deviceData_;
    unsigned autoCloses_ = 0;
    unsigned rpmbKeys_ = 0;
    unsigned resets_ = 0;
};

} // namespace vrdn::phonesim
