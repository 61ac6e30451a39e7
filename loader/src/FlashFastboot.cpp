/*
 * A loader that only acquires its port. If that fails it logs a fatal line naming the port. Every
 * flash, erase, capture, target and record operation returns kNotYetOffered without using the port
 * or its arguments.
 */
#include "kestrant/FlashFastboot.h"

#include "LibraryLog.h"

namespace {
constexpr const char *kSource = "FlashFastboot";
constexpr const char *kComponent = "FlashFastBoot";
} // namespace

FlashFastboot::FlashFastboot(const Port::PortSetting &setting, ILogger *logger)
    : LoaderBase(setting, logger) {
    bool exception = false;
    // A failed acquisition only logs, with the text depending on whether an exception was caught.
    // The object is still built, so later calls must not rely on a port.
    if (!AcquirePort(exception)) {
        kestrant::LogTo(m_pLogger, kestrant::kSeverityFatal, kSource, __LINE__,
                        kestrant::PortPrefix(GetPortNumber(), kComponent),
                        exception ? "Exception at PortManager::GetPort" : "Failed at PortManager::GetPort");
    }
}

FlashFastboot::~FlashFastboot() = default;

// All arguments are ignored; callers receive kNotYetOffered.
int FlashFastboot::FlashBuffer(unsigned char *, const Descriptor &, uint64_t, int) { return kNotYetOffered; }
int FlashFastboot::Flash(const Descriptor &, int, uint64_t) { return kNotYetOffered; }
int FlashFastboot::CleanFlash(const Descriptor &) { return kNotYetOffered; }
int FlashFastboot::CleanWholeFlash() { return kNotYetOffered; }
int FlashFastboot::CaptureDescriptor(unsigned char *, const Descriptor &, uint32_t) { return kNotYetOffered; }
int FlashFastboot::Capture(const Descriptor &, uint64_t, int) { return kNotYetOffered; }
int FlashFastboot::USBTargetReset() { return kNotYetOffered; }
int FlashFastboot::USBTargetAutoClose() { return kNotYetOffered; }
int FlashFastboot::USBDirCmd(const char *) { return kNotYetOffered; }
int FlashFastboot::USBDownloadRpmbKey() { return kNotYetOffered; }
int FlashFastboot::USBUploadIMEIData(unsigned char *, bool) { return kNotYetOffered; }
int FlashFastboot::USBUploadIMEIData(bool, const char *) { return kNotYetOffered; }
int FlashFastboot::USBDownloadIMEIData(const unsigned char *, bool) { return kNotYetOffered; }
int FlashFastboot::USBDownloadIMEIData(bool, const char *) { return kNotYetOffered; }
int FlashFastboot::USBDownloadKeyBox(const unsigned char *, int) { return kNotYetOffered; }
int FlashFastboot::USBDownloadKeyBox(const char *) { return kNotYetOffered; }
int FlashFastboot::USBUploadKeyBox(unsigned char *, int) { return kNotYetOffered; }
int FlashFastboot::USBUploadKeyBox(const char *) { return kNotYetOffered; }
int FlashFastboot::USBDownloadCkdata(const unsigned char *, int) { return kNotYetOffered; }
int FlashFastboot::USBDownloadCkdata(const char *) { return kNotYetOffered; }
int FlashFastboot::USBUploadCkdata(unsigned char *, int) { return kNotYetOffered; }
int FlashFastboot::USBUploadCkdata(const char *) { return kNotYetOffered; }
int FlashFastboot::USBDownloadDevInfo(const unsigned char *, int) { return kNotYetOffered; }
int FlashFastboot::USBDownloadDevInfo(const char *) { return kNotYetOffered; }
int FlashFastboot::USBUploadDevInfo(unsigned char *, int) { return kNotYetOffered; }
int FlashFastboot::USBUploadDevInfo(const char *) { return kNotYetOffered; }
