#include "kestrant/BootRomProtocol.h"

#include "LibraryLog.h"
#include "RomPause.h"
#include "VrdnKestrantSupport.h"
#include "ostrel/LogHelper.h"

namespace {

constexpr const char *kSource = "BootROM";
constexpr const char *kComponent = "ROM";
constexpr unsigned kTraceLevel = 0; // function traces of the library publish nothing
constexpr size_t kHeaderSize = 8;

uint32_t FromBigEndian(const uint8_t *bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

void ToBytes(uint32_t value, bool bigEndian, uint8_t *bytes) {
    for (int i = 0; i < 4; ++i) {
        const int shift = bigEndian ? 24 - 8 * i : 8 * i;
        bytes[i] = static_cast<uint8_t>(value >> shift);
    }
}

// Length of an open file; -1 when it cannot be measured.
int64_t FileLength(std::FILE *file) {
    if (fseeko(file, 0, SEEK_END) != 0) {
        return -1;
    }
    const off_t length = ftello(file);
    if (fseeko(file, 0, SEEK_SET) != 0) {
        return -1;
    }
    return static_cast<int64_t>(length);
}

} // namespace

#define ROM_LOG(severity, ...)                                                                               \
    kestrant::LogTo(m_pLogger, severity, kSource, __LINE__,                                                  \
                    kestrant::PortPrefix(m_Loader.GetPortNumber(), kComponent), __VA_ARGS__)

BootRomProtocol::BootRomProtocol(LoaderBase &loader, ILogger *logger, const std::atomic<bool> *stop)
    : m_Loader(loader), m_pLogger(logger), m_pStop(stop), m_Buffer(std::make_unique<uint8_t[]>(kBufferSize)) {
}

BootRomProtocol::~BootRomProtocol() = default;

bool BootRomProtocol::Stopped() const { return m_pStop && m_pStop->load(); }

int BootRomProtocol::ReadWord(uint32_t &value, bool bigEndian) {
    uint8_t bytes[4];
    const int result = m_Loader.ReadBuffer(bytes, sizeof bytes);
    if (result == 0) {
        value = bigEndian ? FromBigEndian(bytes) : kestrant::LoadLe32(bytes);
    }
    return result;
}

int BootRomProtocol::WriteWord(uint32_t value, bool bigEndian) {
    uint8_t bytes[4];
    ToBytes(value, bigEndian, bytes);
    return m_Loader.WriteBuffer(bytes, sizeof bytes);
}

int BootRomProtocol::WriteByte(uint8_t value) { return m_Loader.WriteBuffer(&value, 1); }

void BootRomProtocol::RomPause() {
    ROM_LOG(kestrant::kSeverityInfo, "FlashPreloaderImage:sleep");
    kestrant::RomPause(m_Loader.GetPortNumber(), kPauseMs);
}

int BootRomProtocol::FlashPreloaderImage(uint32_t address, const std::string &path, uint32_t flags) {
    m_Checksum = Checksum::Sum8;
    const kestrant::FilePtr file = kestrant::OpenForRead(path.c_str());
    if (!file) {
        ROM_LOG(kestrant::kSeverityError, "The downloader image: %s can't be open.", path.c_str());
        return kCannotOpen;
    }
    ROM_LOG(kestrant::kSeverityInfo, "FlashPreloaderImage:download image %s at 0x%x.", path.c_str(), address);
    m_FilePosition = 0;

    // Wake the phone until it answers ready.
    uint8_t answer = 0;
    do {
        if (Stopped()) {
            return kReadFailed;
        }
        WriteByte(FP_StartReq); // a phone that is not listening yet simply does not answer
        const int result = m_Loader.ReadBuffer(&answer, 1);
        if (result != 0) {
            return result;
        }
    } while (answer != FP_StartOK);

    if (flags & kFlagPause) {
        RomPause();
    }

    uint32_t size = 0;
    if (flags & kFlagHeaderInFile) {
        uint8_t header[kHeaderSize];
        if (std::fread(header, 1, sizeof header, file.get()) != sizeof header) {
            return kFailed;
        }
        address = FromBigEndian(header);
        size = FromBigEndian(header + 4);
        m_FilePosition = kHeaderSize;
    } else {
        const int64_t length = FileLength(file.get());
        if (length < 0 || length > int64_t{UINT32_MAX}) {
            return kFailed; // the size field cannot carry it
        }
        size = static_cast<uint32_t>(length);
    }

    int result = WriteWord(address, true);
    if (result != 0) {
        return result;
    }
    ROM_LOG(kestrant::kSeverityInfo, "FlashPreloaderImage:image_size:0x%08x", size);
    result = WriteWord(size, true);
    if (result != 0) {
        return result;
    }

    size_t lastSector = 0;
    bool haveSector = false;
    for (;;) {
        if (Stopped()) {
            return kReadFailed;
        }
        uint8_t command = 0;
        result = m_Loader.ReadBuffer(&command, 1);
        if (result != 0) {
            return result;
        }
        ROM_LOG(kestrant::kSeverityInfo, "FlashPreloaderImage:cmd: %d", command);
        switch (command) {
        case FP_ImageOK:
            result = WriteByte(FP_RequestBlockSize);
            if (result != 0) {
                return result;
            }
            break;
        case FP_SectorOK:
            if (WriteByte(FP_RequestBlockSize) != 0) {
                return kReadFailed;
            }
            break;
        case FP_ReturnBlockSize: {
            uint32_t sectorSize = 0;
            if (ReadWord(sectorSize, true) != 0) {
                return kFailed;
            }
            ROM_LOG(kestrant::kSeverityInfo, "FlashPreloaderImage:sector_size:0x%08x", sectorSize);
            if (sectorSize > kBufferSize) {
                return kFailed; // the phone asks for more than a sector can be
            }
            if (!GetSector(file.get(), m_Buffer.get(), sectorSize)) {
                return kFailed;
            }
            lastSector = sectorSize;
            haveSector = true;
            result = SendData(m_Buffer.get(), lastSector);
            if (result != 0) {
                return result;
            }
            break;
        }
        case FP_Resend:
            if (!haveSector) {
                return kFailed; // nothing was sent that could be sent again
            }
            result = SendData(m_Buffer.get(), lastSector);
            if (result != 0) {
                return result;
            }
            break;
        case FP_Finished:
            return kOk;
        case FP_AddrWrong:
            return kAddressWrong;
        case FP_ImageTooLarge:
            return kImageTooLarge;
        default:
            return kFailed;
        }
    }
}

int BootRomProtocol::FlashPreloaderImageV2(const std::string &path, uint32_t address, uint32_t flags) {
    m_FilePosition = 0;
    ROM_LOG(kestrant::kSeverityInfo, "FlashPreloaderImage:download image %s at 0x%x.", path.c_str(), address);
    if (flags & kFlagPendingReply) {
        uint32_t pending = 0;
        if (ReadWord(pending, false) != 0) {
            return kFailed;
        }
    }
    m_Checksum = (flags & kFlagNoChecksum) ? Checksum::None : Checksum::Sum32;

    const uint32_t command = (flags & kCommandFlagsMask) | kCommandMark;
    ROM_LOG(kestrant::kSeverityInfo, "FlashPreloaderImage:cmd 0x%x", command);
    int result = WriteWord(command, false);
    if (result != 0) {
        return result;
    }
    if (flags & kFlagPauseV2) {
        RomPause();
    }

    const kestrant::FilePtr file = kestrant::OpenForRead(path.c_str());
    if (!file) {
        ROM_LOG(kestrant::kSeverityError, "The downloader image: %s can't be open.", path.c_str());
        return kCannotOpen;
    }
    const int64_t length = FileLength(file.get());
    if (length < 0 || length > static_cast<int64_t>(kBufferSize)) {
        return kFailed; // the whole image must fit the transfer buffer
    }
    const uint32_t size = static_cast<uint32_t>(length);

    uint8_t header[8];
    ToBytes(address, false, header);
    ToBytes(size, false, header + 4);
    result = m_Loader.WriteBuffer(header, sizeof header);
    if (result != 0) {
        return result;
    }
    uint32_t reply = 0;
    result = ReadWord(reply, false);
    if (result != 0) {
        return result;
    }

    ROM_LOG(kestrant::kSeverityInfo, "FlashPreloaderImage:before send buffer");
    if (!GetSector(file.get(), m_Buffer.get(), size)) {
        return kFailed;
    }
    result = SendData(m_Buffer.get(), size);
    if (result != 0) {
        return result;
    }
    result = ReadWord(reply, false);
    if (result != 0) {
        return result;
    }
    ROM_LOG(kestrant::kSeverityInfo, "FlashPreloaderImage:last read cmd 0x%x", reply);
    return kOk;
}

int BootRomProtocol::SendData(const uint8_t *data, size_t length) {
    const UpdateProgressEventHandler progress = m_Loader.GetUpdateProgressEventHandler();
    for (size_t offset = 0; offset < length; offset += kPieceSize) {
        const size_t piece = std::min(kPieceSize, length - offset);
        const int result = m_Loader.WriteBuffer(data + offset, static_cast<unsigned>(piece));
        if (result != 0) {
            return result;
        }
        if (progress) {
            progress(static_cast<int>(m_Loader.GetPortNumber()), static_cast<unsigned>(piece));
        }
    }

    uint32_t sum = 0;
    for (size_t i = 0; i < length; ++i) {
        sum += data[i];
    }
    switch (m_Checksum) {
    case Checksum::Sum8:
        return WriteByte(static_cast<uint8_t>(sum));
    case Checksum::Sum32:
        return WriteWord(sum, false);
    case Checksum::None:
        return 0;
    }
    return 0;
}

bool BootRomProtocol::GetSector(std::FILE *file, uint8_t *destination, size_t length) {
    LogHelper trace("BootROM::GetSector", m_pLogger, kTraceLevel);
    kestrant::SeekOrReport(file, static_cast<uint64_t>(m_FilePosition));
    const size_t bytesRead = std::fread(destination, 1, length, file);
    m_FilePosition = static_cast<int64_t>(ftello(file));
    if (bytesRead == length) {
        return true;
    }
    if (std::ferror(file)) {
        ROM_LOG(kestrant::kSeverityWarning, "ERROR, fread failed.\n");
    }
    ROM_LOG(kestrant::kSeverityWarning, "ERROR, fread failed. bytesRead(%d) != sector_size(%d)\n",
            static_cast<int>(bytesRead), static_cast<int>(length));
    return false;
}
