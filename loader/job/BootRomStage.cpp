/*
 * Runs the boot-ROM stage of a flashing job over one loader: Decode turns the mode word and the
 * OTP choice into steps, and Run acts on them. Run checks the port, then takes one path: the
 * version-2 list, the OTP image, or the preloader followed by the flash driver (or U-boot in boot
 * mode 3). Each image goes through a fresh BootRomProtocol that is given the job's stop flag.
 * Failures are reported as an error family plus the protocol's result, and successes as the slot
 * state the stage ended in.
 */
#include "BootRomStage.h"

#include "JobReporter.h"
#include "LibraryLog.h"
#include "PathText.h"
#include "Timing.h"
#include "kestrant/BootRomProtocol.h"
#include "kestrant/FlashDevice.h"
#include "vrdn/formats/ModeWord.h"

namespace kestrant {

namespace {

constexpr int kUBootBootMode = 3;
using vrdn::formats::ModeWord;
constexpr unsigned kOtpDeviceType = ModeWord::kTypeOtp;
constexpr unsigned kPreloaderOnlyDeviceType = ModeWord::kTypePreloaderOnly;
constexpr uint32_t kOtpAddress = 0;
constexpr uint32_t kV1PauseFlags = BootRomProtocol::kFlagPause;
constexpr uint32_t kV1PlainFlags = 0;
constexpr const char *kLoaderEntry = "loader";

} // namespace

// Read from the mode word on each call; Run compares it with the OTP and preloader-only types to
// decide where the preloader path stops.
unsigned BootRomStage::DeviceType() const { return ModeWord(static_cast<uint32_t>(m_Mode)).DeviceType(); }

// Copies the four step flags that Run reads and returns the decoder's runs flag.
bool BootRomStage::Decode() {
    const vrdn::formats::JobSteps decoded =
        ModeWord(static_cast<uint32_t>(m_Mode)).Steps(m_ImageInfo.DoOTP());
    steps.bootRom = decoded.bootRom;
    steps.bootRomV2 = decoded.bootRomV2;
    steps.loadOtpImages = decoded.loadOtpImages;
    steps.preAbi = decoded.preAbi;
    return decoded.runs;
}

// Returns true so a successful path can report its final slot state and return in one statement.
bool BootRomStage::EndWith(unsigned port, int portState) {
    m_Reporter.SendState(port, portState);
    return true;
}

// A version-1 transfer of one file; the protocol is given the job's stop flag.
int BootRomStage::DownloadV1(LoaderBase *loader, const std::string &file, uint32_t address, uint32_t flags) {
    BootRomProtocol protocol(*loader, m_Reporter.Logger(), &m_Stop);
    return protocol.FlashPreloaderImage(address, file, flags);
}

// Version 2: every entry of the boot-ROM list, the "loader" entry from the profile outside boot mode 3.
bool BootRomStage::RunList(LoaderBase *loader) {
    const unsigned port = loader->GetPortNumber();
    const bool uBootMode = m_ImageInfo.GetBootMode() == kUBootBootMode;
    m_Reporter.Log(loader, kSeverityInfo, __LINE__, "Load PreLoader V2...");
    m_Reporter.SendState(port, PortState::Working);
    const std::vector<ImageInfo::Descriptor> entries = m_ImageInfo.BootRomList();
    for (size_t i = 0; i < entries.size(); ++i) {
        // A stop between entries ends the list without reporting an error.
        if (m_Stop.load()) {
            return false;
        }
        // The first entry carries the version-2 pause flag and later ones the pending-reply flag;
        // the last also adds the last-image flag, so a one-entry list sends pause plus last image.
        uint32_t flags = i == 0 ? BootRomProtocol::kFlagPauseV2 : BootRomProtocol::kFlagPendingReply;
        if (i + 1 == entries.size()) {
            flags += BootRomProtocol::kFlagLastImage;
        }
        // An entry whose name contains "loader" sends the profile's TK preloader file instead of
        // its own and fails under the flash-driver family; in boot mode 3 it is sent like any
        // other entry.
        const bool fromProfile =
            std::string_view(entries[i].name).find(kLoaderEntry) != std::string_view::npos && !uBootMode;
        const unsigned long family =
            fromProfile ? FlashDevice::kErrorFlashDriver : FlashDevice::kErrorBootRomList;
        uint64_t start = 0;
        if (!ReadHexNumber(entries[i].startAddress, start)) {
            return RefuseAddress(loader, entries[i].startAddress, family);
        }
        // The ROM takes 32-bit addresses: the low 32 bits.
        const uint32_t address = static_cast<uint32_t>(start);
        BootRomProtocol protocol(*loader, m_Reporter.Logger(), &m_Stop);
        const int result = protocol.FlashPreloaderImageV2(
            fromProfile ? m_ImageInfo.GetTKPreloader() : entries[i].file, address, flags);
        // The nonzero result is added to the family, so a result of 3 on a plain list entry
        // reports kErrorBootRomList + 3.
        if (result != 0) {
            m_Reporter.HandleError(port, family + result);
            return false;
        }
    }
    m_Reporter.Log(loader, kSeverityInfo, __LINE__, "Free the port. Reboot the device.");
    return EndWith(port, uBootMode ? PortState::UBootLoaded : PortState::FlashDriverLoaded);
}

// Logs the unreadable address text and reports family plus kAddressWrong; it returns false so
// callers can return it directly, and nothing is sent for that image.
bool BootRomStage::RefuseAddress(LoaderBase *loader, const std::string &text, unsigned long family) {
    m_Reporter.Log(loader, kSeverityError, __LINE__, kInvalidNumberLine, text.c_str());
    m_Reporter.HandleError(loader->GetPortNumber(), family + BootRomProtocol::kAddressWrong);
    return false;
}

bool BootRomStage::Run(LoaderBase *loader) {
    if (!loader) {
        return false;
    }
    const unsigned port = loader->GetPortNumber();
    ImageInfo &images = m_ImageInfo;
    const unsigned deviceType = DeviceType();

    m_Reporter.Log(loader, kSeverityInfo, __LINE__, "Check if the port is Ready.");
    // Any result other than 0 means the port is not ready, and no image is tried.
    if (loader->GetPort() != 0) {
        m_Reporter.HandleError(port, FlashDevice::kErrorPortNotReady);
        m_Reporter.Log(loader, kSeverityWarning, __LINE__, "Check if the port is Ready ... Failed.");
        return false;
    }
    if (m_Stop.load()) {
        return false;
    }
    // The version-2 list replaces every other path of the stage.
    if (steps.bootRomV2) {
        return RunList(loader);
    }

    if (steps.loadOtpImages) {
        m_Reporter.Log(loader, kSeverityInfo, __LINE__, "Write OTP...");
        m_Reporter.SendState(port, PortState::Working);
        // The OTP image goes to address 0 with the pause flag; the stage then ends with OtpWritten
        // for an OTP device, or with Done after the stage pause for any other type.
        const int result = DownloadV1(loader, images.GetOTPImage(), kOtpAddress, kV1PauseFlags);
        if (result != 0) {
            m_Reporter.HandleError(port, FlashDevice::kErrorOtp + result);
            return false;
        }
        if (deviceType == kOtpDeviceType) {
            return EndWith(port, PortState::OtpWritten);
        }
        Pause(FlashDevice::kStagePauseMs);
        return EndWith(port, PortState::Done);
    }

    if (steps.bootRom) {
        m_Reporter.Log(loader, kSeverityInfo, __LINE__, "Load PreLoader ...");
        m_Reporter.SendState(port, PortState::Working);
        uint32_t address = 0;
        std::string text;
        if (!images.GetPreloaderAddress(address, text)) {
            return RefuseAddress(loader, text, FlashDevice::kErrorPreloader);
        }
        const int result = DownloadV1(loader, images.GetPreloader(), address, kV1PauseFlags);
        if (result != 0) {
            m_Reporter.HandleError(port, FlashDevice::kErrorPreloader + result);
            return false;
        }
        // With OTP on, an OTP device needs nothing after the preloader.
        if (images.DoOTP() && deviceType == kOtpDeviceType) {
            Pause(FlashDevice::kStagePauseMs);
            return EndWith(port, PortState::Done);
        }
        if (deviceType == kPreloaderOnlyDeviceType) {
            return EndWith(port, PortState::PreloaderLoaded);
        }
        // A loaded preloader always leads to the flash driver, even in boot mode 3, so the U-boot
        // branch below runs only when the preloader step was off.
        steps.preAbi = true;
        Pause(FlashDevice::kStagePauseMs);
        if (m_Stop.load()) {
            return false;
        }
    }

    // The flash driver, or U-boot in boot mode 3.
    const bool driver = steps.preAbi;
    if (driver || images.GetBootMode() == kUBootBootMode) {
        m_Reporter.Log(loader, kSeverityInfo, __LINE__,
                       driver ? "Load USB flash driver ..." : "Load U-boot ...");
        m_Reporter.SendState(port, PortState::Working);
        const unsigned long family = driver ? FlashDevice::kErrorFlashDriver : FlashDevice::kErrorUBoot;
        uint32_t address = 0;
        std::string text;
        if (!(driver ? images.GetDownloaderAddress(address, text) : images.GetUBootAddress(address, text))) {
            return RefuseAddress(loader, text, family);
        }
        const int result =
            DownloadV1(loader, driver ? images.GetDownloader() : images.GetUBoot(), address, kV1PlainFlags);
        if (result != 0) {
            m_Reporter.HandleError(port, family + result);
            return false;
        }
        m_Reporter.Log(loader, kSeverityInfo, __LINE__, "Free the port. Reboot the device.");
        return EndWith(port, driver ? PortState::FlashDriverLoaded : PortState::UBootLoaded);
    }
    // No step applied: the slot is reported idle and the stage still succeeds.
    return EndWith(port, PortState::Idle);
}

} // namespace kestrant
