// Phone answers of the serial download protocol: the input is what the
// phone says, served by a scripted line, to the image download's answer
// loop (first byte even) or the read-back (odd); a line that runs dry fails
// the next read at once.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "FuzzWorkspace.h"
#include "sorvind/ComPort.h"
#include "sorvind/ComPortIo.h"
#include "sorvind/SerialDownload.h"

namespace {

// A fake port that hands the input bytes to Read in order, accepts every write whole, and reports
// success for every setting call.
class ScriptedLine : public sorvind::ComPortIo {
public:
    ScriptedLine(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    bool ReadState() override { return true; }
    bool Configure(uint32_t) override { return true; }
    bool SetBaudRate(uint32_t) override { return true; }
    bool GetTimeouts(sorvind::ComTimeouts *) override { return true; }
    bool SetTimeouts(const sorvind::ComTimeouts &) override { return true; }
    // Each read copies min(length, remaining). For example, 10 bytes left and 4 asked returns 4
    // and moves at_ to 4. Once at_ reaches size_ it returns -1, so a drained script fails the next
    // read instead of returning 0.
    long Read(uint8_t *buffer, size_t length) override {
        if (at_ == size_) {
            return -1;
        }
        const size_t n = std::min(length, size_ - at_);
        std::memcpy(buffer, data_ + at_, n);
        at_ += n;
        return static_cast<long>(n);
    }
    // Every byte is reported written, so sends never fall short.
    long WriteSome(const uint8_t *, size_t length, uint32_t) override { return static_cast<long>(length); }
    bool Purge() override { return true; }
    // The same code, 5, is reported for every error query.
    int LastError() const override { return 5; }

private:
    const uint8_t *data_;
    size_t size_;
    // Read caps n at size_ - at_, so at_ never passes size_.
    size_t at_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // Empty input is refused because the first byte picks the path.
    if (size == 0) {
        return 0;
    }
    auto &workspace = vrdn::fuzz::FuzzWorkspace::Get();
    // Written once: 0x3000 bytes where byte i is the low 8 bits of i * 13, so byte 20 is 260 &
    // 0xFF = 4.
    static const std::string image = [&] {
        std::string bytes(0x3000, '\0');
        for (size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<char>(i * 13);
        }
        return workspace.WriteFile("image.bin", reinterpret_cast<const uint8_t *>(bytes.data()),
                                   bytes.size());
    }();
    // Each port opened during this call gets a fresh ScriptedLine, starting again at data + 1.
    sorvind::testing::SetComPortFactory(
        [&](const std::string &, int *) { return std::make_unique<ScriptedLine>(data + 1, size - 1); });
    ComPortRecord record;
    // The record is zeroed so every field beyond the port name and speed code starts at 0.
    std::memset(&record, 0, sizeof record);
    std::strcpy(record.portName, "COM5");
    record.speedCode = 0x88;
    // An even first byte runs the download. An odd one runs the read-back, with 0x1000 and 0x2000
    // as its range arguments and bit 1 of the first byte as its last flag.
    if (data[0] % 2 == 0) {
        sorvind::DownloadImageOnce(image.c_str(), &record, 0x1000, nullptr);
    } else {
        const std::string out = (workspace.Folder() / "out.bin").string();
        sorvind::CaptureImageSerial(out.c_str(), &record, 0x1000, 0x2000, nullptr, data[0] & 2);
    }
    // The port is closed after either path.
    sorvind::TOOL_CloseComPort(&record);
    return 0;
}
