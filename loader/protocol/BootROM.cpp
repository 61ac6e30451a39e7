#include "kestrant/BootROM.h"

#include "LibraryLog.h"
#include "kestrant/BootRomProtocol.h"

namespace {
constexpr const char *kSource = "BootROM";
constexpr const char *kComponent = "ROM";
} // namespace

BootROM::BootROM(const Port::PortSetting &setting, ILogger *logger) : LoaderBase(setting, logger) {
    bool exception = false;
    if (!AcquirePort(exception)) {
        kestrant::LogTo(m_pLogger, kestrant::kSeverityError, kSource, __LINE__,
                        kestrant::PortPrefix(GetPortNumber(), kComponent),
                        exception ? "Exception at PortManager::GetPort" : "Failed at PortManager::GetPort");
    }
}

BootROM::~BootROM() = default;

int BootROM::FlashPreloaderImage(uint32_t address, const std::string &file, uint32_t flags) {
    BootRomProtocol protocol(*this, m_pLogger, m_pStop);
    return protocol.FlashPreloaderImage(address, file, flags);
}

int BootROM::FlashPreloaderImageV2(const std::string &file, uint32_t address, uint32_t flags) {
    BootRomProtocol protocol(*this, m_pLogger, m_pStop);
    return protocol.FlashPreloaderImageV2(file, address, flags);
}

int BootROM::FlashBuffer(unsigned char *, const Descriptor &, uint64_t, int) { return kNotOffered; }
int BootROM::Flash(const Descriptor &, int, uint64_t) { return kNotOffered; }
int BootROM::CleanFlash(const Descriptor &) { return kNotOffered; }
int BootROM::CleanWholeFlash() { return kNotOffered; }
int BootROM::CaptureDescriptor(unsigned char *, const Descriptor &, uint32_t) { return kNotOffered; }
int BootROM::Capture(const Descriptor &, uint64_t, int) { return kNotOffered; }
int BootROM::USBTargetReset() { return kNotOffered; }
int BootROM::USBTargetAutoClose() { return kNotOffered; }
int BootROM::USBDirCmd(const char *) { return kNotOffered; }
int BootROM::USBDownloadRpmbKey() { return kNotOffered; }
int BootROM::USBUploadIMEIData(unsigned char *, bool) { return kNotOffered; }
int BootROM::USBUploadIMEIData(bool, const char *) { return kNotOffered; }
int BootROM::USBDownloadIMEIData(const unsigned char *, bool) { return kNotOffered; }
int BootROM::USBDownloadIMEIData(bool, const char *) { return kNotOffered; }
int BootROM::USBDownloadKeyBox(const unsigned char *, int) { return kNotOffered; }
int BootROM::USBDownloadKeyBox(const char *) { return kNotOffered; }
int BootROM::USBUploadKeyBox(unsigned char *, int) { return kNotOffered; }
int BootROM::USBUploadKeyBox(const char *) { return kNotOffered; }
int BootROM::USBDownloadCkdata(const unsigned char *, int) { return kNotOffered; }
int BootROM::USBDownloadCkdata(const char *) { return kNotOffered; }
int BootROM::USBUploadCkdata(unsigned char *, int) { return kNotOffered; }
int BootROM::USBUploadCkdata(const char *) { return kNotOffered; }
int BootROM::USBDownloadDevInfo(const unsigned char *, int) { return kNotOffered; }
int BootROM::USBDownloadDevInfo(const char *) { return kNotOffered; }
int BootROM::USBUploadDevInfo(unsigned char *, int) { return kNotOffered; }
int BootROM::USBUploadDevInfo(const char *) { return kNotOffered; }
