/*
 * A loader that tries to take its port when constructed and answers every flash, capture, USB
 * command and data-transfer method with kNotYetOffered.
 */
#include "kestrant/VrdnKestrant.h"

#include "LibraryLog.h"

namespace {
constexpr const char *kSource = "Kestrant";
constexpr const char *kComponent = "Kestrant";
} // namespace

VrdnKestrant::VrdnKestrant(const Port::PortSetting &setting, ILogger *logger) : LoaderBase(setting, logger) {
    bool exception = false;
    // A failed acquisition is logged as fatal, and the text tells an exception apart from a plain
    // failure. The constructor still completes, so the object can exist without its port.
    if (!AcquirePort(exception)) {
        kestrant::LogTo(m_pLogger, kestrant::kSeverityFatal, kSource, __LINE__,
                        kestrant::PortPrefix(GetPortNumber(), kComponent),
                        exception ? "Exception at PortManager::GetPort" : "Failed at PortManager::GetPort");
    }
}

VrdnKestrant::~VrdnKestrant() = default;

// Each operation ignores its arguments and returns kNotYetOffered without touching any buffer,
// file or output pointer. Callers must check the code instead of reading the buffer.
int VrdnKestrant::FlashBuffer(unsigned char *, const Descriptor &, uint64_t, int) { return kNotYetOffered; }
int VrdnKestrant::Flash(const Descriptor &, int, uint64_t) { return kNotYetOffered; }
int VrdnKestrant::CleanFlash(const Descriptor &) { return kNotYetOffered; }
int VrdnKestrant::CleanWholeFlash() { return kNotYetOffered; }
int VrdnKestrant::CaptureDescriptor(unsigned char *, const Descriptor &, uint32_t) { return kNotYetOffered; }
int VrdnKestrant::Capture(const Descriptor &, uint64_t, int) { return kNotYetOffered; }
int VrdnKestrant::USBTargetReset() { return kNotYetOffered; }
int VrdnKestrant::USBTargetAutoClose() { return kNotYetOffered; }
int VrdnKestrant::USBDirCmd(const char *) { return kNotYetOffered; }
int VrdnKestrant::USBDownloadRpmbKey() { return kNotYetOffered; }
// The overloads that take a buffer and the ones that take a string behave the same way.
int VrdnKestrant::USBUploadIMEIData(unsigned char *, bool) { return kNotYetOffered; }
int VrdnKestrant::USBUploadIMEIData(bool, const char *) { return kNotYetOffered; }
int VrdnKestrant::USBDownloadIMEIData(const unsigned char *, bool) { return kNotYetOffered; }
int VrdnKestrant::USBDownloadIMEIData(bool, const char *) { return kNotYetOffered; }
int VrdnKestrant::USBDownloadKeyBox(const unsigned char *, int) { return kNotYetOffered; }
int VrdnKestrant::USBDownloadKeyBox(const char *) { return kNotYetOffered; }
int VrdnKestrant::USBUploadKeyBox(unsigned char *, int) { return kNotYetOffered; }
int VrdnKestrant::USBUploadKeyBox(const char *) { return kNotYetOffered; }
int VrdnKestrant::USBDownloadCkdata(const unsigned char *, int) { return kNotYetOffered; }
int VrdnKestrant::USBDownloadCkdata(const char *) { return kNotYetOffered; }
int VrdnKestrant::USBUploadCkdata(unsigned char *, int) { return kNotYetOffered; }
int VrdnKestrant::USBUploadCkdata(const char *) { return kNotYetOffered; }
int VrdnKestrant::USBDownloadDevInfo(const unsigned char *, int) { return kNotYetOffered; }
int VrdnKestrant::USBDownloadDevInfo(const char *) { return kNotYetOffered; }
int VrdnKestrant::USBUploadDevInfo(unsigned char *, int) { return kNotYetOffered; }
int VrdnKestrant::USBUploadDevInfo(const char *) { return kNotYetOffered; }
// The size pointer is left unwritten.
int VrdnKestrant::USBUploadMemSize(uint64_t *) { return kNotYetOffered; }
