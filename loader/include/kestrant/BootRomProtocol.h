#pragma once
// The chip's boot-ROM download, both versions, over a loader's link. Version 1 is the byte protocol of the
// serial download (big-endian words, the phone asks for the image sector by sector); version 2 sends one
// command word, address and size, and the whole image.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "kestrant/Export.h"
#include "kestrant/LoaderBase.h"
#include "ostrel/ILogger.h"

namespace kestrant {
class Link;
struct ProtocolCallbacks;
} // namespace kestrant

class KESTRANT_API BootRomProtocol {
public:
    // Version-1 bytes of the host and the block-size exchange (the phone's
    // other answers are the reply codes it shares with the flash loader).
    static constexpr uint8_t FP_StartReq = 0x5A;
    static constexpr uint8_t FP_StartOK = 0xA5;
    static constexpr uint8_t FP_RequestBlockSize = 0x2D;
    static constexpr uint8_t FP_ReturnBlockSize = 0x2E;

    // Version-1 flags.
    static constexpr uint32_t kFlagHeaderInFile = 0x1; // address and size from the file's first 8 bytes
    static constexpr uint32_t kFlagPause = 0x2;        // pause once the phone has answered the wake-up
    // Version-2 flags; the low 24 bits also travel in the command word.
    static constexpr uint32_t kFlagNoChecksum = 0x1;
    static constexpr uint32_t kFlagLastImage = 0x2;
    static constexpr uint32_t kFlagPendingReply = 0x1000000; // read the previous image's last word first
    static constexpr uint32_t kFlagPauseV2 = 0x2000000;
    static constexpr uint32_t kCommandMark = 0x5A000000;
    static constexpr uint32_t kCommandFlagsMask = 0xFFFFFF;

    // Results (a failing WriteBuffer passes its own 1 or 2 on).
    static constexpr int kOk = 0;
    static constexpr int kReadFailed = LoaderBase::kReadFailed;
    static constexpr int kAddressWrong = 4;
    static constexpr int kCannotOpen = 5;
    static constexpr int kFailed = 10;
    static constexpr int kImageTooLarge = 13;

    static constexpr size_t kBufferSize = 0x84000;
    static constexpr size_t kPieceSize = 0x10000;
    static constexpr uint32_t kPauseMs = 1000;

    enum class Checksum { Sum8, Sum32, None };

    // stop, when given, is checked in the wake-up loop and between sectors;
    // once set the download ends with kReadFailed.
    BootRomProtocol(LoaderBase &loader, ILogger *logger, const std::atomic<bool> *stop = nullptr);
    // Over a link; port names the ROM pause.
    KESTRANT_INTERNAL BootRomProtocol(kestrant::Link &link, const kestrant::ProtocolCallbacks &callbacks,
                                      unsigned port, const std::atomic<bool> *stop);
    ~BootRomProtocol();
    BootRomProtocol(const BootRomProtocol &) = delete;
    BootRomProtocol &operator=(const BootRomProtocol &) = delete;

    int FlashPreloaderImage(uint32_t address, const std::string &file, uint32_t flags);
    int FlashPreloaderImageV2(const std::string &file, uint32_t address, uint32_t flags);

    // Sends the data in pieces with a progress call after each, then the
    // checksum of the current mode.
    int SendData(const uint8_t *data, size_t length);
    // Reads length bytes at the file position and moves it on.
    bool GetSector(std::FILE *file, uint8_t *destination, size_t length);

private:
    bool Stopped() const;
    int ReadWord(uint32_t &value, bool bigEndian);
    int WriteWord(uint32_t value, bool bigEndian);
    int WriteByte(uint8_t value);
    void RomPause();

    kestrant::Link &m_Link;
    std::unique_ptr<kestrant::ProtocolCallbacks> m_pCallbacks;
    unsigned m_Port;
    const std::atomic<bool> *m_pStop;
    std::unique_ptr<uint8_t[]> m_Buffer;
    int64_t m_FilePosition = 0;
    Checksum m_Checksum = Checksum::Sum8;
};
