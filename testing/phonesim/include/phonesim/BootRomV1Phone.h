#pragma once
// The boot ROM's side of the version-1 download (big-endian words): woken by
// 0x5A, it takes address and size, asks for the image sector by sector with
// 0x2E and a size, checks each sector's 1-byte sum and acknowledges it. After
// an image it waits for the next wake-up, so several images go over one
// connection. Every byte is checked; what breaks the protocol is recorded as
// a violation.
//
// The same boot stage also serves the serial download tools: it echoes an
// announced mode byte, takes 0xCA before a wake-up, changes the line speed
// on 0x90 (0x91, the code, 0x92) and checks that the host follows, reads
// memory back on 0x5B (0x30 with spare bytes; little-endian words), takes a
// driver first when told so, and can start as a PC-card modem that waits for
// "at+cfun=5\r".

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "phonesim/BootRomMemory.h"
#include "phonesim/PhoneSide.h"

namespace vrdn::phonesim {

class BootRomV1Phone : public PhoneSide {
public:
    static constexpr uint8_t kStartReq = 0x5A;
    static constexpr uint8_t kStartOk = 0xA5;
    static constexpr uint8_t kImageOk = 0x26;
    static constexpr uint8_t kSectorOk = 0x27;
    static constexpr uint8_t kFailed = 0x28;
    static constexpr uint8_t kFinished = 0x29;
    static constexpr uint8_t kResend = 0x2A;
    static constexpr uint8_t kAddrWrong = 0x2B;
    static constexpr uint8_t kImageTooLarge = 0x2C;
    static constexpr uint8_t kRequestBlockSize = 0x2D;
    static constexpr uint8_t kReturnBlockSize = 0x2E;
    static constexpr uint32_t kDefaultSectorSize = 0x1000;
    static constexpr uint8_t kStartUploadReq = 0x5B;
    static constexpr uint8_t kStartUploadSpareReq = 0x30;
    static constexpr uint8_t kSpeedChangeReq = 0x90;
    static constexpr uint8_t kSpeedReq = 0x91;
    static constexpr uint8_t kSpeedChangeDone = 0x92;
    static constexpr uint8_t kWaitByte = 0xCA;
    // Read-back with spare: each page of data is followed by its spare bytes.
    static constexpr uint32_t kPageSize = 2048;
    static constexpr uint32_t kSpareSize = 64;
    static constexpr uint32_t kLargestImage = 64u << 20;

    struct Behaviour {
        // The first wake-ups answered with notReadyByte instead of 0xA5.
        unsigned notReadyAnswers = 0;
        uint8_t notReadyByte = 0x00;
        // Answer to address and size: 0x26 accepts; 0x2B or 0x2C refuse.
        uint8_t addressAnswer = kImageOk;
        // Sector sizes asked for in order; then defaultSectorSize. Each is cut
        // to what is left of the image.
        std::vector<uint32_t> sectorSizes;
        uint32_t defaultSectorSize = kDefaultSectorSize;
        // Announce this size (e.g. beyond the host's buffer) for the first
        // sector, whatever is left; 0: off.
        uint32_t announcedFirstSector = 0;
        // Finish with 0x27 and then 0x29 on the next 0x2D, rather than 0x29
        // right after the last sector.
        bool finishOnRequest = false;
        // Answer the sector of this index (from 0) with resendByte (0x2A by
        // default; 0x28 or any wrong byte also possible), once; -1: off.
        int refuseSector = -1;
        uint8_t refuseByte = kResend;
        // Ask for a resend before any sector was asked for.
        bool resendFirst = false;

        // A mode byte the host must send before each start (0: none); the
        // phone answers modeEcho (0: the byte itself).
        uint8_t modeByte = 0;
        uint8_t modeEcho = 0;
        // Every wake-up must come right after 0xCA.
        bool waitByte = false;
        // A wake-up is taken without answering 0xA5.
        bool quietStart = false;
        // Answers in the speed change, for faults.
        uint8_t speedReqAnswer = kSpeedReq;
        uint8_t speedDoneAnswer = kSpeedChangeDone;
        // The host's line rate as the phone's side of the line reads it; when
        // set, every start after a speed change is checked against it.
        std::function<uint32_t()> lineRate;
        // The most the phone takes or reads back in one go: a host's size
        // beyond it is a violation, refused before anything is allocated.
        uint32_t largestImage = kLargestImage;
        // A driver of this many bytes comes first (0: none); with
        // driverSpeedChange the phone then sends strayBeforeSpeedReq and 0x91
        // and takes the speed code.
        uint32_t driverSize = 0;
        bool driverSpeedChange = true;
        std::vector<uint8_t> strayBeforeSpeedReq;
        // Read-back: the block of this index goes with a wrong sum; -1: off.
        int readBackBadSum = -1;
        // Start as a PC-card modem: "*MRDY: 1\r\n" every modemReadyMs until
        // the download command comes, answered with modemAnswer.
        bool modem = false;
        uint32_t modemReadyMs = 100;
        std::string modemAnswer = "OK\r\n";
    };

    BootRomV1Phone();
    explicit BootRomV1Phone(Behaviour behaviour, std::shared_ptr<BootRomMemory> memory = nullptr);

    ~BootRomV1Phone() override;
    void OnConnect(Link &link) override;
    void OnBytes(const uint8_t *data, size_t size, Link &link) override;
    void OnDisconnect() override;

    const std::shared_ptr<BootRomMemory> &Memory() const { return memory_; }
    // Images fully received so far.
    unsigned ImagesDone() const { return imagesDone_.load(); }

private:
    enum class State {
        WakeUp,
        Header,
        BlockRequest,
        Sector,
        SpeedCode,
        Driver,
        UploadHeader,
        UploadRequest,
        Modem
    };

    void OnByte(uint8_t byte, Link &link);
    // Bytes between operations other than a wake-up; true when taken.
    bool OnIdleByte(uint8_t byte, Link &link);
    void CheckLineRate(Link &link);
    void OnSpeedCode(uint8_t byte, Link &link);
    void OnDriverByte(uint8_t byte, Link &link);
    void OnUploadHeaderComplete(Link &link);
    void SendUploadBlock(Link &link);
    void OnModemByte(uint8_t byte, Link &link);
    void StopModemReady();
    void OnHeaderComplete(Link &link);
    void AskForSector(Link &link);
    void OnSectorComplete(Link &link);
    // Stores the whole image and answers 0x29.
    void FinishImage(Link &link);
    void Reply(Link &link, uint8_t byte);

    Behaviour behaviour_;
    std::shared_ptr<BootRomMemory> memory_;
    State state_ = State::WakeUp;
    unsigned wakeUps_ = 0;
    std::vector<uint8_t> collected_;
    uint32_t address_ = 0;
    uint32_t size_ = 0;
    std::vector<uint8_t> image_;
    uint32_t sectorSize_ = 0;
    size_t sectorIndex_ = 0;
    size_t scheduleIndex_ = 0;
    bool refused_ = false;
    bool finishPending_ = false;
    std::vector<uint8_t> refusedSector_;
    std::atomic<unsigned> imagesDone_{0};
    bool modeEchoed_ = false;
    bool waitSeen_ = false;
    uint32_t agreedRate_ = 0;
    std::vector<uint8_t> upload_;
    size_t uploadOffset_ = 0;
    std::mutex modemMutex_;
    std::condition_variable modemWake_;
    bool modemStop_ = false;
    std::thread modemReady_;
};

} // namespace vrdn::phonesim
