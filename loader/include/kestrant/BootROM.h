#pragma once
// The loader of the chip's boot ROM: sends first-stage images (OTP image,
// preloader, flash driver, U-boot, the version-2 image list) one per call.
// Every protocol operation of the loader interface answers -1.

#include <atomic>
#include <cstdint>
#include <string>

#include "kestrant/Export.h"
#include "kestrant/LoaderBase.h"
#include "kestrant/LoaderOperations.h"

class KESTRANT_API BootROM : public LoaderBase {
public:
    static constexpr int kNotOffered = -1;

    BootROM(const Port::PortSetting &setting, ILogger *logger);
    ~BootROM() override;

    KESTRANT_LOADER_OPERATIONS(KESTRANT_DECLARE_OPERATION_OVERRIDE)

    // Version-1 download (results: BootRomProtocol).
    int FlashPreloaderImage(uint32_t address, const std::string &file, uint32_t flags);
    // Version-2 download.
    int FlashPreloaderImageV2(const std::string &file, uint32_t address, uint32_t flags);

    // A stop flag checked by the downloads (null: none).
    void SetStopFlag(const std::atomic<bool> *stop) { m_pStop = stop; }

private:
    const std::atomic<bool> *m_pStop = nullptr;
};
