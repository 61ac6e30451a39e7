#pragma once
// The boot-ROM stage of a job: the steps its mode word names, and the
// downloads that take the phone from its boot ROM to a flash driver or
// U-boot (OTP image, preloader, flash driver, U-boot, or the version-2 list).

#include <atomic>

#include "kestrant/ImageInfo.h"
#include "kestrant/LoaderBase.h"

namespace kestrant {

class JobReporter;

class BootRomStage {
public:
    // The step flags; the station may also set them through the job.
    struct Steps {
        bool bootRom = false;
        bool preAbi = false;
        bool loadOtpImages = false;
        bool bootRomV2 = false;
        bool pollLoader = false; // kept, read by nobody
    };

    BootRomStage(JobReporter &reporter, ImageInfo &imageInfo, unsigned long modeWord,
                 const std::atomic<bool> &stop)
        : m_Reporter(reporter), m_ImageInfo(imageInfo), m_Mode(modeWord), m_Stop(stop) {}

    // Sets the steps from the mode word; false when it names no usable job.
    bool Decode();
    // The stage on loader; false on every failure.
    bool Run(LoaderBase *loader);

    Steps steps;

private:
    unsigned DeviceType() const;
    int DownloadV1(LoaderBase *loader, const std::string &file, uint32_t address, uint32_t flags);
    bool RunList(LoaderBase *loader);
    // A load address that names no number: logged and reported as the
    // step's bad address before anything is sent; false.
    bool RefuseAddress(LoaderBase *loader, const std::string &text, unsigned long family);
    // Sends the final state; true.
    bool EndWith(unsigned port, int portState);

    JobReporter &m_Reporter;
    ImageInfo &m_ImageInfo;
    const unsigned long m_Mode;
    const std::atomic<bool> &m_Stop;
};

} // namespace kestrant
