/*
 * Speaks the boot ROM's preloader download protocol over a link. FlashPreloaderImage wakes the
 * phone, sends the load address and size big-endian, and then answers the phone's commands one at
 * a time: it reads each requested sector from the file, resends the last sector on request and
 * adds an 8-bit sum after each. FlashPreloaderImageV2 sends a little-endian command word, address
 * and size, then the whole image as one piece with a 32-bit sum or none. Both read through
 * GetSector, which advances m_FilePosition, so each call resets it first; m_Checksum, set at the
 * start of each call, decides what SendData appends.
 */
#include "kestrant/BootRomProtocol.h"

#include "PieceSender.h"
#include "ReplyCode.h"
#include "RomPause.h"
#include "VrdnKestrantSupport.h"
#include "ostrel/LogHelper.h"
#include "vrdn/formats/ByteOrder.h"

namespace {

constexpr const char *kSource = "BootROM";
constexpr const char *kComponent = "ROM";
constexpr unsigned kTraceLevel = 0; // function traces of the library publish nothing
// Size of the header some image files begin with: a big-endian address word, then a big-endian
// size word.
constexpr size_t kHeaderSize = 8;

// Stores value into four bytes, most significant byte first when bigEndian is set.
void ToBytes(uint32_t value, bool bigEndian, uint8_t *bytes) {
    if (bigEndian)
        vrdn::formats::StoreBe32(bytes, value);
    else
        vrdn::formats::StoreLe32(bytes, value);
}

// Length of an open file; -1 when it cannot be measured.
int64_t FileLength(std::FILE *file) {
    // Measures the file by seeking to its end and then rewinds to the start; a failed seek returns
    // -1.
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

#define ROM_LOG(severity, ...) PROTOCOL_LOG(m_pCallbacks->log, severity, __VA_ARGS__)

// Takes the link, callbacks and port number from the loader; the logger argument is not used.
BootRomProtocol::BootRomProtocol(LoaderBase &loader, ILogger * /*logger: the loader's own*/,
                                 const std::atomic<bool> *stop)
    : BootRomProtocol(loader.PortLink(), loader.Callbacks(kSource, kComponent), loader.GetPortNumber(),
                      stop) {}

BootRomProtocol::BootRomProtocol(kestrant::Link &link, const kestrant::ProtocolCallbacks &callbacks,
                                 unsigned port, const std::atomic<bool> *stop)
    : m_Link(link), m_pCallbacks(std::make_unique<kestrant::ProtocolCallbacks>(callbacks)), m_Port(port),
      m_pStop(stop), m_Buffer(std::make_unique<uint8_t[]>(kBufferSize)) {}

BootRomProtocol::~BootRomProtocol() = default;

// With no stop flag, the transfer is never stopped from outside.
bool BootRomProtocol::Stopped() const { return m_pStop && m_pStop->load(); }

int BootRomProtocol::ReadWord(uint32_t &value, bool bigEndian) {
    uint8_t bytes[4];
    // value is set only when all four bytes arrive; otherwise it keeps its old content and the
    // link's error is returned.
    const int result = m_Link.ReadExact(bytes, sizeof bytes);
    if (result == 0) {
        value = bigEndian ? vrdn::formats::LoadBe32(bytes) : vrdn::formats::LoadLe32(bytes);
    }
    return result;
}

int BootRomProtocol::WriteWord(uint32_t value, bool bigEndian) {
    uint8_t bytes[4];
    ToBytes(value, bigEndian, bytes);
    return m_Link.WriteAll(bytes, sizeof bytes);
}

int BootRomProtocol::WriteByte(uint8_t value) { return m_Link.WriteAll(&value, 1); }

void BootRomProtocol::RomPause() {
    ROM_LOG(kSeverityInfo, "FlashPreloaderImage:sleep");
    kestrant::RomPause(m_Port, kPauseMs);
}

int BootRomProtocol::FlashPreloaderImage(uint32_t address, const std::string &path, uint32_t flags) {
    // The first protocol ends every sector with a one-byte sum.
    m_Checksum = Checksum::Sum8;
    const kestrant::FilePtr file = kestrant::OpenForRead(path.c_str());
    if (!file) {
        ROM_LOG(kSeverityError, "The downloader image: %s can't be open.", path.c_str());
        return kCannotOpen;
    }
    ROM_LOG(kSeverityInfo, "FlashPreloaderImage:download image %s at 0x%x.", path.c_str(), address);
    m_FilePosition = 0;

    // Wake the phone until it answers ready.
    uint8_t answer = 0;
    // Each round sends one start byte and reads one byte. Any answer other than start-OK starts
    // another round, while a read error or the stop flag ends the call.
    do {
        if (Stopped()) {
            return kReadFailed;
        }
        WriteByte(FP_StartReq); // a phone that is not listening yet simply does not answer
        const int result = m_Link.ReadExact(&answer, 1);
        if (result != 0) {
            return result;
        }
    } while (answer != FP_StartOK);

    if (flags & kFlagPause) {
        RomPause();
    }

    uint32_t size = 0;
    // With the header flag, the address argument is replaced by the one in the file and the size
    // is taken from the header rather than the file length. Data then starts after the 8 header
    // bytes.
    if (flags & kFlagHeaderInFile) {
        uint8_t header[kHeaderSize];
        if (std::fread(header, 1, sizeof header, file.get()) != sizeof header) {
            return kFailed;
        }
        address = vrdn::formats::LoadBe32(header);
        size = vrdn::formats::LoadBe32(header + 4);
        m_FilePosition = kHeaderSize;
    } else {
        const int64_t length = FileLength(file.get());
        if (length < 0 || length > int64_t{UINT32_MAX}) {
            return kFailed; // the size field cannot carry it
        }
        size = static_cast<uint32_t>(length);
    }

    // Address, then size, go out most significant byte first; for example 0x00200000 is sent as 00
    // 20 00 00.
    int result = WriteWord(address, true);
    if (result != 0) {
        return result;
    }
    ROM_LOG(kSeverityInfo, "FlashPreloaderImage:image_size:0x%08x", size);
    result = WriteWord(size, true);
    if (result != 0) {
        return result;
    }

    // lastSector and haveSector remember the sector still held in m_Buffer. A resend request
    // repeats it from the buffer without moving the file position back.
    size_t lastSector = 0;
    bool haveSector = false;
    for (;;) {
        if (Stopped()) {
            return kReadFailed;
        }
        uint8_t command = 0;
        result = m_Link.ReadExact(&command, 1);
        if (result != 0) {
            return result;
        }
        ROM_LOG(kSeverityInfo, "FlashPreloaderImage:cmd: %d", command);
        switch (command) {
        // Image-OK and sector-OK both ask the phone for the next sector's size. A write error
        // after sector-OK is reported as kReadFailed instead of the link's code.
        case kestrant::FP_ImageOK:
            result = WriteByte(FP_RequestBlockSize);
            if (result != 0) {
                return result;
            }
            break;
        case kestrant::FP_SectorOK:
            if (WriteByte(FP_RequestBlockSize) != 0) {
                return kReadFailed;
            }
            break;
        case FP_ReturnBlockSize: {
            uint32_t sectorSize = 0;
            // The sector size arrives big-endian and is checked against the buffer before any file
            // read.
            if (ReadWord(sectorSize, true) != 0) {
                return kFailed;
            }
            ROM_LOG(kSeverityInfo, "FlashPreloaderImage:sector_size:0x%08x", sectorSize);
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
        case kestrant::FP_Resend:
            if (!haveSector) {
                return kFailed; // nothing was sent that could be sent again
            }
            result = SendData(m_Buffer.get(), lastSector);
            if (result != 0) {
                return result;
            }
            break;
        // Finished means success, address-wrong and too-large map to their own codes, and any
        // other byte fails the transfer.
        case kestrant::FP_Finished:
            return kOk;
        case kestrant::FP_AddrWrong:
            return kAddressWrong;
        case kestrant::FP_ImageTooLarge:
            return kImageTooLarge;
        default:
            return kFailed;
        }
    }
}

int BootRomProtocol::FlashPreloaderImageV2(const std::string &path, uint32_t address, uint32_t flags) {
    m_FilePosition = 0;
    ROM_LOG(kSeverityInfo, "FlashPreloaderImage:download image %s at 0x%x.", path.c_str(), address);
    // When this flag is set, one little-endian word is read and discarded before the command is
    // sent.
    if (flags & kFlagPendingReply) {
        uint32_t pending = 0;
        if (ReadWord(pending, false) != 0) {
            return kFailed;
        }
    }
    // V2 uses a 32-bit sum unless the flag asks for no checksum.
    m_Checksum = (flags & kFlagNoChecksum) ? Checksum::None : Checksum::Sum32;

    // Only the bits in kCommandFlagsMask pass from flags into the command, and kCommandMark is
    // always set.
    const uint32_t command = (flags & kCommandFlagsMask) | kCommandMark;
    ROM_LOG(kSeverityInfo, "FlashPreloaderImage:cmd 0x%x", command);
    int result = WriteWord(command, false);
    if (result != 0) {
        return result;
    }
    if (flags & kFlagPauseV2) {
        RomPause();
    }

    // The file is opened only after the command has gone out, so a missing file fails after the
    // phone was told to expect an image.
    const kestrant::FilePtr file = kestrant::OpenForRead(path.c_str());
    if (!file) {
        ROM_LOG(kSeverityError, "The downloader image: %s can't be open.", path.c_str());
        return kCannotOpen;
    }
    const int64_t length = FileLength(file.get());
    if (length < 0 || length > static_cast<int64_t>(kBufferSize)) {
        return kFailed; // the whole image must fit the transfer buffer
    }
    const uint32_t size = static_cast<uint32_t>(length);

    // Address and size are sent little-endian in a single eight-byte write. The phone's reply word
    // is read but its value is not checked.
    uint8_t header[8];
    ToBytes(address, false, header);
    ToBytes(size, false, header + 4);
    result = m_Link.WriteAll(header, sizeof header);
    if (result != 0) {
        return result;
    }
    uint32_t reply = 0;
    result = ReadWord(reply, false);
    if (result != 0) {
        return result;
    }

    ROM_LOG(kSeverityInfo, "FlashPreloaderImage:before send buffer");
    // The whole image is read and sent as one sector. The closing reply is only logged, and
    // success is returned whatever it says.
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
    ROM_LOG(kSeverityInfo, "FlashPreloaderImage:last read cmd 0x%x", reply);
    return kOk;
}

int BootRomProtocol::SendData(const uint8_t *data, size_t length) {
    // PieceSender sends the data in kPieceSize pieces; the sum follows, covering the same bytes.
    // For bytes 0xF0 and 0x20 the sum is 0x110, so Sum8 sends 0x10 and Sum32 sends 10 01 00 00.
    const int result = kestrant::PieceSender(m_Link, *m_pCallbacks, kPieceSize).Send(data, length);
    if (result != 0) {
        return result;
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
    LogHelper trace("BootROM::GetSector", m_pCallbacks->log.Logger(), kTraceLevel);
    // The position that ReadPieceAt leaves is stored back, so the next call reads on from there.
    // After a skipped header the position starts at 8.
    uint64_t position = static_cast<uint64_t>(m_FilePosition);
    const bool read = kestrant::ReadPieceAt(file, position, destination, length, m_pCallbacks->log,
                                            kestrant::kSeverityWarning);
    m_FilePosition = static_cast<int64_t>(position);
    return read;
}
