// Erase (whole units with FP_CleanReq, partial units overwritten with zeros),
// read-back (FP_StartUploadReq in chunks) and the closing commands.

#include <cstring>

#include "EraseReadBack.h"
#include "FlashLoaderCodes.h"
#include "ImageDownload.h"
#include "MessageSession.h"
#include "Timing.h"
#include "VrdnKestrantLog.h"
#include "VrdnKestrantSupport.h"
#include "kestrant/VrdnKestrant.h"

using namespace kestrant::flashloader;
using kestrant::kBlankReadBack;

namespace {
// Wait between ClosePort and GetPort at the end of Capture.
constexpr uint32_t kReopenPauseMs = 100;
// Wait after each port command before its result is returned.
constexpr uint32_t kCommandPauseMs = 10;

bool StartsWith(const char *text, const char *prefix) {
    // A prefix match: any name beginning with the prefix counts, so "rpmb_imei" followed by
    // further text still selects the IMEI path.
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}
} // namespace

int VrdnKestrant::CleanFlash(const Descriptor &descriptor) {
    uint64_t start = 0;
    uint64_t size = 0;
    // Both texts are read with DescriptorNumber. A bad text logs an error and returns kBadImage
    // before anything reaches the phone.
    if (!kestrant::DescriptorNumber(descriptor.startAddress, start, m_pCallbacks->log) ||
        !kestrant::DescriptorNumber(descriptor.size, size, m_pCallbacks->log))
        return kBadImage;
    // An empty range erases nothing (it must not wrap into a whole-flash erase).
    if (size == 0)
        return kOk;
    // The last byte is inclusive: start 0x1000 with size 0x200 gives 0x1000..0x11FF. Size 0 is
    // returned above, because start + 0 - 1 would fall below start, or wrap to the top at start 0.
    return USBCleanFlashEx(start, start + size - 1);
}

// Whole flash is requested through CleanUnits with both bounds 0, not through CleanRange.
int VrdnKestrant::CleanWholeFlash() { return USBCleanFlash(0, 0); }

int VrdnKestrant::USBCleanFlashEx(uint64_t first, uint64_t last) {
    kestrant::MessageSession session = Session();
    // The ImageDownload sized by the largest sector is handed to EraseReadBack together with the
    // erase unit and read-back chunk size. CleanRange works on the inclusive byte range.
    kestrant::ImageDownload zeros(session, m_dwLargestSectorSize);
    return kestrant::EraseReadBack(session, zeros, m_dwEraseUnit, m_dwReadBackChunkSize)
        .CleanRange(first, last);
}

int VrdnKestrant::USBCleanFlash(uint64_t first, uint64_t last) {
    kestrant::MessageSession session = Session();
    kestrant::ImageDownload zeros(session, m_dwLargestSectorSize);
    // Same setup as USBCleanFlashEx, but the bounds go to CleanUnits instead of CleanRange.
    return kestrant::EraseReadBack(session, zeros, m_dwEraseUnit, m_dwReadBackChunkSize)
        .CleanUnits(first, last);
}

// The port is checked first. Names starting with the three rpmb prefixes are saved to backupPath
// by the record uploads, with IMEI always as two. Any other entry with length 0 is reported as
// kBlankReadBack without reading. Otherwise the range from the start address is read back into
// backupPath, with a callback that closes the port.
int VrdnKestrant::Capture(const Descriptor &descriptor, uint64_t length, int /*ignored*/) {
    if (!m_pPort)
        return kNoPort;
    int result;
    if (StartsWith(descriptor.name, "rpmb_imei")) {
        result = USBUploadIMEIData(true, descriptor.backupPath);
    } else if (StartsWith(descriptor.name, "rpmb_ckdata")) {
        result = USBUploadCkdata(descriptor.backupPath);
    } else if (StartsWith(descriptor.name, "rpmb_oemkey")) {
        result = USBUploadKeyBox(descriptor.backupPath);
    } else if (length == 0) {
        KESTRANT_LOG(kSeverityVerbose, "CaptureImage:All 0xFF or 0x00 captured");
        result = kBlankReadBack;
    } else if (uint64_t start = 0;
               !kestrant::DescriptorNumber(descriptor.startAddress, start, m_pCallbacks->log)) {
        result = kBadImage;
    } else {
        kestrant::MessageSession session = Session();
        kestrant::ImageDownload zeros(session, m_dwLargestSectorSize);
        result = kestrant::EraseReadBack(session, zeros, m_dwEraseUnit, m_dwReadBackChunkSize)
                     .ReadBackToFile(descriptor.backupPath, start, length, [this] { CloseOwnPort(); });
    }
    // The port is closed and opened again whatever happened.
    ClosePort();
    // GetPort's result is not checked, so the capture result is returned even when reopening
    // fails.
    kestrant::Pause(kReopenPauseMs);
    GetPort();
    return result;
}

// The null check comes before anything else. For the rpmb records the length argument plays no
// part, since their fixed lengths apply.
int VrdnKestrant::CaptureDescriptor(unsigned char *buffer, const Descriptor &descriptor, uint32_t length) {
    if (!buffer)
        return kNullBuffer;
    if (StartsWith(descriptor.name, "rpmb_imei"))
        return USBUploadIMEIData(buffer, true);
    if (StartsWith(descriptor.name, "rpmb_ckdata"))
        return USBUploadCkdata(buffer, 0);
    if (StartsWith(descriptor.name, "rpmb_oemkey"))
        return USBUploadKeyBox(buffer, 0);
    uint64_t address = 0;
    if (!kestrant::DescriptorNumber(descriptor.startAddress, address, m_pCallbacks->log))
        return kBadImage;
    // Other entries read length bytes from the parsed start address straight into the buffer.
    return CaptureBuffer(buffer, address, length);
}

int VrdnKestrant::CaptureBuffer(unsigned char *buffer, uint64_t address, uint32_t length) {
    kestrant::MessageSession session = Session();
    kestrant::ImageDownload zeros(session, m_dwLargestSectorSize);
    return kestrant::EraseReadBack(session, zeros, m_dwEraseUnit, m_dwReadBackChunkSize)
        .ReadBack(buffer, address, length);
}

int VrdnKestrant::USBTargetReset() {
    if (!m_pPort) {
        KESTRANT_LOG(kSeverityError, "Error: Open port failed.");
        return kNoPort;
    }
    KESTRANT_LOG(kSeverityVerbose, "Updater: FP_StartReqReset sent.");
    // The reset goes out with zero parameters. After the pause the port is closed whatever the
    // send returned.
    const int result = Session().Send(kStartReqReset, 0, {0, 0});
    kestrant::Pause(kCommandPauseMs);
    CloseOwnPort();
    return result;
}

// Shares the port check and pause of SendPortCommand.
int VrdnKestrant::USBTargetAutoClose() { return SendPortCommand(kAutoCloseReq); }

// Used by auto-close and by the RPMB key request. Without a port it logs and returns kNoPort;
// otherwise it returns the send's result after kCommandPauseMs.
int VrdnKestrant::SendPortCommand(uint8_t command) {
    if (!m_pPort) {
        KESTRANT_LOG(kSeverityError, "Error: Open port failed.");
        return kNoPort;
    }
    const int result = Session().SendCommand(command);
    kestrant::Pause(kCommandPauseMs);
    return result;
}

// Any exception from Close is swallowed, so this can be called from capture callbacks and after a
// reset.
void VrdnKestrant::CloseOwnPort() {
    try {
        m_pPort->Close();
    } catch (...) {
        // Closing is best effort: the caller's result stands.
    }
}

int VrdnKestrant::USBDirCmd(const char * /*command*/) {
    KESTRANT_LOG(kSeverityWarning, "Warning: USBDirCmd() Don't supported by loader.");
    // The command is not sent; the warning is logged and kOk is returned, so callers see success.
    return kOk;
}
