// What a phone of the USB code set says, and what an image file holds: the
// first byte picks the reader, the rest is its input. Image files go to the
// header reader and the record walkers; replies are served by a scripted
// line to the downloads, read-backs and service exchanges (a line that runs
// dry fails the next read at once).
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzWorkspace.h"
#include "sorvind/ComPort.h"
#include "sorvind/ComPortIo.h"
#include "sorvind/usb/ImageHeader.h"
#include "sorvind/usb/RecordReaders.h"
#include "sorvind/usb/UsbDownload.h"
#include "sorvind/usb/UsbService.h"

namespace {

// The phone's side of the line: it says the script and takes every write.
class ReplyScript : public sorvind::ComPortIo {
public:
    // Only a view is kept, so the input bytes must outlive the script.
    explicit ReplyScript(std::string_view said) : said_(said) {}

    // A read copies up to length bytes and drops them from the view. For example, "ABCDE" read
    // with length 3 gives "ABC" and leaves "DE". An empty view returns -1, so a drained script
    // fails at once.
    long Read(uint8_t *buffer, size_t length) override {
        if (said_.empty())
            return -1;
        const size_t count = said_.copy(reinterpret_cast<char *>(buffer), length);
        said_.remove_prefix(count);
        return static_cast<long>(count);
    }
    // Every write is reported whole.
    long WriteSome(const uint8_t *, size_t length, uint32_t) override { return static_cast<long>(length); }
    // The same code, 5, is reported for every error query.
    int LastError() const override { return 5; }
    bool Purge() override { return true; }
    bool SetTimeouts(const sorvind::ComTimeouts &) override { return true; }
    bool GetTimeouts(sorvind::ComTimeouts *) override { return true; }
    bool SetBaudRate(uint32_t) override { return true; }
    bool Configure(uint32_t) override { return true; }
    bool ReadState() override { return true; }

private:
    std::string_view said_;
};

// Byte at is the low 8 bits of at * 31 + seed; with seed 7, byte 2 is 69. Returns the path
// WriteFile gives.
std::string Written(const char *name, size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (size_t at = 0; at < size; ++at)
        bytes[at] = static_cast<char>(at * 31 + seed);
    return vrdn::fuzz::FuzzWorkspace::Get().WriteFile(name, reinterpret_cast<const uint8_t *>(bytes.data()),
                                                      bytes.size());
}

// A Nucleus file of three 0x100-byte records and two WinMobile records of 0x4100.
std::string NucleusFile() {
    // The explicit length 15 keeps the embedded zero bytes, at which a C-string constructor would
    // stop. That is 7 text bytes, then the little-endian 32-bit words 3 and 2.
    std::string bytes("B100FF\n\x03\0\0\0\x02\0\0\0", 15);
    // Each record appends address, length and 1 as little-endian 32-bit words, then length bytes
    // of 0x5A. Address 0x1100 becomes 00 11 00 00.
    const auto record = [&bytes](uint32_t address, uint32_t length) {
        for (uint32_t word : {address, length, 1u})
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back(static_cast<char>(word >> shift));
        bytes.append(length, '\x5A');
    };
    // The small records start at 0x1000, 0x1100 and 0x1200, and the large ones at 0x40000 and
    // 0x44100.
    for (uint32_t index = 0; index < 3; ++index)
        record(0x1000 + index * 0x100, 0x100);
    for (uint32_t index = 0; index < 2; ++index)
        record(0x40000 + index * 0x4100, 0x4100);
    return vrdn::fuzz::FuzzWorkspace::Get().WriteFile("nucleus.bin", reinterpret_cast<const uint8_t *>(bytes.data()),
                                                      bytes.size());
}

// The copy gives fmemopen a writable buffer. If the stream can't be opened, nothing is read.
void ReadImageFile(const uint8_t *data, size_t size) {
    std::vector<uint8_t> copy(data, data + size);
    FILE *file = fmemopen(copy.empty() ? nullptr : copy.data(), copy.size(), "rb");
    if (file == nullptr)
        return;
    uint32_t word1 = 0;
    uint32_t word2 = 0;
    // The returned header type picks the walker. Type 0 walks WinMobile records, types 1 and 4
    // read NU bin record data, and any other type stops after the header.
    const int type = sorvind::imgReadImageHeader(file, &word1, &word2);
    std::vector<uint8_t> buffer(0x20000);
    if (type == 0) {
        sorvind::RecordInfo info;
        // The WinMobile walk runs only if the record info is read and the stream rewinds to byte
        // 15.
        if (sorvind::GetRecordInfoEx(file, &info) && std::fseek(file, 15, SEEK_SET) == 0)
            sorvind::ReadWinMobileRecords(file, buffer.data(), buffer.size(), info.count, 0x200000, word1, 256,
                                          info.recordLength);
    } else if (type == 1 || type == 4) {
        // Only the low 16 bits of the second header word are passed.
        sorvind::_GetNUBinRecordData(file, buffer.data(), buffer.size(), word1, word2 & 0xFFFF);
    }
    std::fclose(file);
}

void Exchange(uint8_t pick, std::string_view said) {
    // The two files are written on the first exchange only.
    static const std::string image = Written("image.bin", 0x3000, 7);
    static const std::string nucleus = NucleusFile();
    const std::string out = (vrdn::fuzz::FuzzWorkspace::Get().Folder() / "out.bin").string();
    // The view is captured by value, so each port opened gets a ReplyScript that starts at the
    // beginning of the reply.
    sorvind::testing::SetComPortFactory(
        [said](const std::string &, int *) { return std::make_unique<ReplyScript>(said); });
    ComPortRecord record;
    std::memset(&record, 0, sizeof record);
    std::strcpy(record.portName, "COM5");
    record.speedCode = 0x8B;
    std::vector<uint8_t> buffer(0x2000);
    // The entry point sends only picks with pick % 6 from 1 to 5, so the default branch is reached
    // by 5. For example, pick 0x4D is 77, and 77 % 6 = 5.
    switch (pick % 6) {
    case 1:
        sorvind::TOOL_USBDownloadImage(image.c_str(), &record, 0x1000, nullptr);
        break;
    case 2:
        sorvind::TOOL_USBDownloadImageEx(nucleus.c_str(), &record, 0, nullptr, 0);
        break;
    case 3:
        // Bit 3 of the pick becomes the capture's last flag.
        sorvind::TOOL_USBFlashCapture(out.c_str(), &record, 0x1000, 0x3000, nullptr, pick & 8);
        break;
    case 4:
        sorvind::TOOL_USBCaptureImage(out.c_str(), &record, 0x1000, 0x3000, nullptr);
        break;
    default:
        // This branch opens the port itself and stops on a nonzero result. The five service
        // exchanges that follow share one line and read the script in turn.
        if (sorvind::TOOL_OpenComPort(&record) != 0)
            break;
        sorvind::USBUploadData(buffer.data(), &record, 0, static_cast<uint32_t>(buffer.size()));
        // The pick shifted right by 3 is passed, so 0x4D gives 9.
        sorvind::TOOL_USBGetFlashDeviceInfo(&record, buffer.data(), pick >> 3);
        sorvind::TOOL_USBUploadIMEIData(out.c_str(), pick & 0x40, &record);
        sorvind::TOOL_USBCleanFlash(&record, 0, 0x10000);
        sorvind::TOOL_USBDownloadBuffer(buffer.data(), 0, 0x1000, 7, &record, nullptr);
    }
    // Closed after every branch, including a failed open.
    sorvind::TOOL_CloseComPort(&record);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    // A first byte divisible by 6 sends the rest to the image reader; any other first byte runs an
    // exchange with the rest as the phone's replies.
    if (data[0] % 6 == 0)
        ReadImageFile(data + 1, size - 1);
    else
        Exchange(data[0], std::string_view(reinterpret_cast<const char *>(data + 1), size - 1));
    return 0;
}
