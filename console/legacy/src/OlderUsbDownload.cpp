/*
 * Downloads an image over the USB block protocol in the older way. TOOL_USBDownloadImageEx clears
 * the cancel flag, opens the port at a download speed, opens the file, optionally sends a mode
 * byte and checks its echo, then dispatches on the image header. WinMobile images go through
 * OlderRecordSource, which sets each group's start command to 0x36 or 0x34 by the caller's flag;
 * Nucleus images go to the shared Nucleus routine; plain images use OlderSectorSource with command
 * 0x34 and flags 2. Once the port is open, every path clears usbTransfer and closes the port, and
 * a cancel raised during the run replaces the result. SendSpeedCommand stands apart: it opens the
 * port, sends one 0x38 packet and closes it.
 */
#include "legacy/OlderUsbDownload.h"

#include <cstdio>
#include <memory>

#include "legacy/LegacyComPort.h"
#include "legacy/LegacySettings.h"
#include "sorvind/DownloadSettings.h"
#include "sorvind/SerialDownload.h"
#include "sorvind/SpeedCodes.h"
#include "sorvind/usb/ImageHeader.h"
#include "sorvind/usb/RecordGroupSource.h"
#include "sorvind/usb/RecordReaders.h"
#include "sorvind/usb/SectorFileSource.h"
#include "sorvind/usb/UsbBlockDownload.h"
#include "sorvind/usb/UsbDownload.h"
#include "sorvind/usb/UsbLink.h"
#include "sorvind_result.h"
#include "vrdn/platform/file.h"

namespace legacy {

namespace {

constexpr uint8_t kOlderStartCommand = 0x36;
constexpr uint8_t kStartReqEx = 0x34;
constexpr uint8_t kPlainFlags = 2;
constexpr uint8_t kSpeedCommand = 0x38;
constexpr uint8_t kSpeedFlags = 5;
// Data bytes in one small NAND page; any record bytes beyond this count as spare.
constexpr uint32_t kSmallPageData = 16384;
// The seven-byte marker and two 32-bit words that begin a WinMobile image, skipped before reading
// records.
constexpr long kHeaderLength = 15;

using vrdn::platform::FileCloser;

// WinMobile records whose start command the caller's flag picks.
class OlderRecordSource : public sorvind::usb::RecordGroupSource {
public:
    // The single group is wrapped in a one-element list, so every record of the image travels as
    // one group.
    OlderRecordSource(std::FILE *file, const sorvind::usb::RecordGroup &group,
                      const sorvind::usb::WinMobileRebase &rebase, bool olderStart)
        : RecordGroupSource(file, {group}, rebase), olderStart_(olderStart) {}
    bool NextGroup(bool first, sorvind::usb::UsbStartPacket *packet) override {
        if (!RecordGroupSource::NextGroup(first, packet)) {
            return false;
        }
        // The base fills the packet first and only the command byte is replaced, and only when the
        // base produced a group.
        packet->cmd = olderStart_ ? kOlderStartCommand : kStartReqEx;
        return true;
    }

private:
    bool olderStart_;
};

// A plain image whose failed acknowledgement says nothing.
class OlderSectorSource : public sorvind::usb::SectorFileSource {
public:
    using SectorFileSource::SectorFileSource;
    void OnAckFailed() override {}
};

int DownloadWinMobile(std::FILE *file, uint32_t flashAddress, uint32_t imageStart, ComPortRecord *record,
                      TOOL_ProgressCb progress, bool olderStart) {
    sorvind::RecordInfo info;
    // A zero record count is refused here, which also keeps the division at the group below from
    // dividing by zero.
    if (!sorvind::GetRecordInfoEx(file, &info) || info.count == 0) {
        std::printf("\nGetRecordInfo failed.");
        return TOOL_RESULT_ERROR;
    }
    // For example, records of 0x20200 bytes are refused with both messages, while 0x4100 passes.
    if (info.recordLength > kLargestSmallPageRecord) {
        std::printf("Only support small NAND page for now\n");
        std::printf("\nGetRecordInfo failed.");
        return TOOL_RESULT_ERROR;
    }
    // Records of a page or less carry no spare bytes; the difference would
    // wrap and move every later record.
    const uint32_t spare = info.recordLength > kSmallPageData ? info.recordLength - kSmallPageData : 0;
    const auto total = static_cast<uint32_t>(info.totalSize);
    UpdaterTrace(4, "Updater: record no: %d, total record size: 0x%x, record size: 0x%x, sparebytes = 0x%x\n",
                 info.count, total, info.recordLength, spare);
    // Skips the image header so the source starts reading at the first record.
    std::fseek(file, kHeaderLength, SEEK_SET);
    // The last field is total size per record, including each record's 12 header bytes: two 0x1000
    // records total 0x2018, giving 0x100C.
    const sorvind::usb::RecordGroup group{0, info.count, total, total / info.count};
    // The rebase takes the flash address, the image start from the header, the spare count and the
    // record length. Records built from 0x80001000 with address 0x2000 land at 0x2000 and 0x3000.
    OlderRecordSource source(file, group, {flashAddress, imageStart, spare, info.recordLength}, olderStart);
    return sorvind::usb::UsbBlockDownload(sorvind::usb::UsbLink(record), source, progress).Run();
}

// The mode byte and its echo as the newer code sends them, traced through
// this variant's own trace.
int SendModeByte(ComPortRecord *record) {
    const sorvind::DownloadSettings &settings = sorvind::Settings();
    // With the mode byte disabled nothing is sent and the download goes ahead.
    if (!settings.modeEnabled) {
        return TOOL_RESULT_OK;
    }
    const uint8_t mode = settings.modeByte;
    UpdaterTrace(4, "Updater: Send Mode Change cmd 0x%x\n", mode);
    // Units of zero use the active variant's write and read timeouts.
    const int written = TOOL_WriteComPortWithTimeout(record, &mode, 1, 0);
    if (written != TOOL_RESULT_OK) {
        UpdaterTrace(4, "Updater: Send Mode Change cmd error 0x%x\n", mode);
        return written;
    }
    uint8_t echo = 0;
    const int read = TOOL_ReadComPortWithTimeout(record, &echo, 1, 0);
    if (read == TOOL_RESULT_OK && echo == mode) {
        return TOOL_RESULT_OK;
    }
    UpdaterTrace(4, "Updater: Receive Mode Change echo error 0x%x\n", echo);
    // A read failure reports its own code; a readable but different echo becomes a synchronization
    // error.
    return read != TOOL_RESULT_OK ? read : TOOL_RESULT_SYNCHRONIZATION_ERROR;
}

int DownloadByType(std::FILE *file, uint32_t address, ComPortRecord *record, TOOL_ProgressCb progress,
                   bool olderStart) {
    uint32_t word1 = 0;
    uint32_t word2 = 0;
    // The two header words are used by type: WinMobile takes the first as the image start, Nucleus
    // passes both on, and a plain image uses only the second.
    switch (sorvind::imgReadImageHeader(file, &word1, &word2)) {
    case sorvind::kImageWinMobile:
        return DownloadWinMobile(file, address, word1, record, progress, olderStart);
    case sorvind::kImageNucleus:
    case sorvind::kImageNucleusFfs:
        // Nucleus images ignore both the caller's address and the start flag.
        return sorvind::ProcessUSBDownloadNUBinImage(file, word1, word2, record, progress);
    case sorvind::kImagePlain: {
        OlderSectorSource source(file, {kStartReqEx, kPlainFlags, address, word2});
        return sorvind::usb::UsbBlockDownload(sorvind::usb::UsbLink(record), source, progress).Run();
    }
    default:
        UpdaterTrace(4, "Updater: Image Type: Unknown.\n");
        return TOOL_RESULT_INTERNAL_ERROR;
    }
}

} // namespace

int TOOL_USBDownloadImageEx(const char *image, ComPortRecord *record, uint32_t address,
                            TOOL_ProgressCb progress, uint8_t startFlag) {
    // Cleared first, so the check at the end reflects only a cancel raised during this call.
    CancelFlag() = 0;
    UpdaterTrace(4, "Updater: Entering TOOL_USBDownloadImageEx\n");
    // If opening fails the function returns at once, before any file is opened and without the
    // cleanup below.
    int result = sorvind::OpenForDownload(record, sorvind::IsDownloadSpeedCode, TOOL_OpenComPort);
    if (result != TOOL_RESULT_OK) {
        return result;
    }
    UpdaterTrace(4, "Updater: Opening Image File\n");
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(image, "rb"));
    if (!file) {
        result = TOOL_RESULT_FILE_OPEN_ERROR;
    } else {
        // The mode byte goes out only after the file opened, so a missing file sends nothing to
        // the phone.
        result = SendModeByte(record);
    }
    if (result == TOOL_RESULT_OK) {
        // Any nonzero startFlag selects the 0x36 start command for WinMobile records.
        result = DownloadByType(file.get(), address, record, progress, startFlag != 0);
    }
    // Runs on every path after the port opened, including a failed file open or mode byte.
    sorvind::Settings().usbTransfer = 0;
    sorvind::CloseAfterDownload(record, result, "Image download error: Closing ComPort\n");
    // A cancel seen at the end wins over any other result, including success.
    return CancelFlag() != 0 ? TOOL_RESULT_OPERATION_CANCELED : result;
}

// Opens the port itself, sends one packet with command 0x38, the speed code and flags 5, then
// closes the port. The packet puts 0x38 in byte 0, the flags in byte 4 and the code as a
// little-endian word at offset 8.
int SendSpeedCommand(ComPortRecord *record, uint8_t speedCode) {
    int result = TOOL_OpenComPort(record);
    if (result != TOOL_RESULT_OK) {
        std::printf("\n Error, Open com port failed.\n");
    } else {
        result = sorvind::usb::UsbLink(record).SendPacket(kSpeedCommand, speedCode, 0, kSpeedFlags);
        if (result != TOOL_RESULT_OK) {
            std::printf("\n Error, Writting speed handshake timeout.\n");
        }
    }
    // The close runs even when opening failed.
    TOOL_CloseComPort(record);
    return result;
}

} // namespace legacy
