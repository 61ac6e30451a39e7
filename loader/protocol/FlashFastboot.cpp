/*
 * Carries out the loader's operations over fastboot. Each operation builds a FastbootProtocol on
 * the port's link and the callbacks this object holds. Flashing is a download followed by "flash:"
 * with a partition name; IMEI and ckdata go to the fixed names imei1, imei2 and ckdata. "oem wipe"
 * erases the whole flash and "reboot" resets. Range erase, capture, and the key box, device info
 * and IMEI read-back send nothing; they log that fastboot does not offer them and return kOk.
 */
#include "kestrant/FlashFastboot.h"

#include <cstdio>

#include "FastbootProtocol.h"
#include "ProtocolCallbacks.h"
#include "VrdnKestrantSupport.h"

#define FASTBOOT_LOG(severity, ...) PROTOCOL_LOG(m_pCallbacks->log, severity, __VA_ARGS__)

using kestrant::FastbootProtocol;

namespace {
// A download then a flash; a failed download sends no flash command.
int DownloadThenFlash(FastbootProtocol &protocol, const kestrant::ProtocolLog &log, int download,
                      const char *name, const char *downloadError, const char *flashError) {
    // The download already ran when the caller's argument was evaluated; here only its result
    // decides whether the flash command goes out. Both failures are logged at info level.
    if (download != FastbootProtocol::kOk) {
        PROTOCOL_LOG(log, kSeverityInfo, "%s", downloadError);
        return download;
    }
    const int result = protocol.Flash(name);
    if (result != FastbootProtocol::kOk)
        PROTOCOL_LOG(log, kSeverityInfo, "%s", flashError);
    return result;
}
} // namespace

FlashFastboot::FlashFastboot(const Port::PortSetting &setting, ILogger *logger)
    : LoaderBase(setting, logger), m_pCallbacks(std::make_unique<kestrant::ProtocolCallbacks>(
                                       Callbacks("FlashFastboot", "FlashFastBoot"))) {
    // A port that cannot be acquired is only logged; the object is still built.
    bool exception = false;
    if (!AcquirePort(exception)) {
        FASTBOOT_LOG(kSeverityFatal,
                     exception ? "Exception at PortManager::GetPort" : "Failed at PortManager::GetPort");
    }
}

FlashFastboot::~FlashFastboot() = default;

int FlashFastboot::USBDirCmd(const char *command) { return Protocol().Command(command); }

// Returns kOk, so a caller sees success even though nothing was sent.
int FlashFastboot::NotOffered() {
    FASTBOOT_LOG(kSeverityInfo, "DO NOT supported by fastboot protocol");
    return kOk;
}

// The trailing int is ignored; the whole length of buffer is downloaded and then flashed to
// descriptor.name.
int FlashFastboot::FlashBuffer(unsigned char *buffer, const Descriptor &descriptor, uint64_t length, int) {
    FastbootProtocol protocol = Protocol();
    return DownloadThenFlash(protocol, m_pCallbacks->log, protocol.Download(buffer, length), descriptor.name,
                             "Flash:DownloadCmd error", "Flash:FlashCmd error");
}

// The whole file at descriptor.file is downloaded; the other two arguments are not used.
int FlashFastboot::Flash(const Descriptor &descriptor, int, uint64_t) {
    FastbootProtocol protocol = Protocol();
    return DownloadThenFlash(protocol, m_pCallbacks->log, protocol.Download(descriptor.file), descriptor.name,
                             "Flash:DownloadCmd error", "Flash:FlashCmd error");
}

int FlashFastboot::CleanFlash(const Descriptor &) { return NotOffered(); }

int FlashFastboot::CleanWholeFlash() {
    const int result = Protocol().Oem("wipe");
    if (result != kOk)
        FASTBOOT_LOG(kSeverityError, "Clean:USBDirCmd error");
    return result;
}

int FlashFastboot::CaptureDescriptor(unsigned char *, const Descriptor &, uint32_t) { return NotOffered(); }

int FlashFastboot::Capture(const Descriptor &, uint64_t, int) { return NotOffered(); }

int FlashFastboot::USBTargetReset() {
    const int result = Protocol().Command("reboot");
    if (result != kOk)
        FASTBOOT_LOG(kSeverityError, "USBTargetReset:USBDirCmd error");
    return result;
}

int FlashFastboot::USBTargetAutoClose() {
    FASTBOOT_LOG(kSeverityInfo, "Warning:USBTargetAutoClose() DO NOT supported by fastboot protocol");
    return kOk;
}

int FlashFastboot::USBDownloadRpmbKey() {
    // Only the flash command goes out; no download precedes it here.
    const int result = Protocol().Flash("rpmb_key");
    if (result != kOk)
        FASTBOOT_LOG(kSeverityInfo, "Flash:FlashCmd error");
    return result;
}

int FlashFastboot::USBUploadIMEIData(unsigned char *, bool) { return NotOffered(); }

int FlashFastboot::USBUploadIMEIData(bool, const char *) { return NotOffered(); }

// buffer holds one IMEI, or two back to back when twoImeis is set. The second is sent only after
// imei1 was downloaded and flashed.
int FlashFastboot::USBDownloadIMEIData(const unsigned char *buffer, bool twoImeis) {
    if (!buffer)
        return kUnexpected;
    FastbootProtocol protocol = Protocol();
    const int result =
        DownloadThenFlash(protocol, m_pCallbacks->log, protocol.Download(buffer, kImeiLength), "imei1",
                          "USBDownloadIMEIData:DownloadCmd error", "USBDownloadIMEIData:FlashCmd error");
    if (result != kOk || !twoImeis)
        return result;
    return DownloadThenFlash(protocol, m_pCallbacks->log,
                             protocol.Download(buffer + kImeiLength, kImeiLength), "imei2",
                             "USBDownloadIMEIData:DownloadCmd error", "USBDownloadIMEIData:FlashCmd error");
}

int FlashFastboot::USBDownloadIMEIData(bool twoImeis, const char *path) {
    if (!path) {
        FASTBOOT_LOG(kSeverityError, "USBDownloadIMEIData:Invalid parameter.");
        return kUnexpected;
    }
    kestrant::FilePtr file = kestrant::OpenForRead(path);
    if (!file) {
        FASTBOOT_LOG(kSeverityError, "USBDownloadIMEIData:Failed to open file %s for read.", path);
        return kFileFailed;
    }
    // Only the first one or two IMEIs of the file are read and the rest is ignored. A shorter file
    // is refused, and the file is closed before anything is sent.
    unsigned char imei[2 * kImeiLength] = {};
    const size_t wanted = twoImeis ? 2 * kImeiLength : kImeiLength;
    const size_t got = std::fread(imei, 1, wanted, file.get());
    file.reset();
    if (got < wanted) {
        FASTBOOT_LOG(kSeverityError, "USBDownloadIMEIData:wrong IMEI in the file. (0x%x).",
                     static_cast<unsigned>(got));
        return kUnexpected;
    }
    return USBDownloadIMEIData(imei, twoImeis);
}

int FlashFastboot::USBDownloadKeyBox(const unsigned char *, int) { return NotOffered(); }

int FlashFastboot::USBDownloadKeyBox(const char *) { return NotOffered(); }

int FlashFastboot::USBUploadKeyBox(unsigned char *, int) { return NotOffered(); }

int FlashFastboot::USBUploadKeyBox(const char *) { return NotOffered(); }

int FlashFastboot::USBDownloadCkdata(const unsigned char *buffer, int) {
    if (!buffer)
        return kUnexpected;
    FastbootProtocol protocol = Protocol();
    // Exactly kCkdataLength bytes are sent and the int is unused. The file form below sends the
    // whole file, whatever its length.
    return DownloadThenFlash(protocol, m_pCallbacks->log, protocol.Download(buffer, kCkdataLength), "ckdata",
                             "USBDownloadCkdata:DownloadCmd error", "USBDownloadCkdata:FlashCmd error");
}

int FlashFastboot::USBDownloadCkdata(const char *path) {
    FastbootProtocol protocol = Protocol();
    return DownloadThenFlash(protocol, m_pCallbacks->log, protocol.Download(path), "ckdata",
                             "USBDownloadCkdata:DownloadCmd error", "USBDownloadCkdata:FlashCmd error");
}

int FlashFastboot::USBUploadCkdata(unsigned char *, int) { return NotOffered(); }

int FlashFastboot::USBUploadCkdata(const char *) { return NotOffered(); }

int FlashFastboot::USBDownloadDevInfo(const unsigned char *, int) { return NotOffered(); }

int FlashFastboot::USBDownloadDevInfo(const char *) { return NotOffered(); }

int FlashFastboot::USBUploadDevInfo(unsigned char *, int) { return NotOffered(); }

int FlashFastboot::USBUploadDevInfo(const char *) { return NotOffered(); }

kestrant::FastbootProtocol FlashFastboot::Protocol() {
    // A new protocol per call holds no state of its own, only references to the port's link and to
    // the callbacks this object owns.
    return kestrant::FastbootProtocol(PortLink(), *m_pCallbacks);
}
