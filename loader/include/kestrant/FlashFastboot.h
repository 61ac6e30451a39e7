#pragma once
// The fastboot loader, spoken once the phone runs U-boot: "download:" and
// "flash:" write partitions, "oem wipe" and "reboot" are plain commands, and
// IMEI, ckdata and the RPMB key are stored as partitions. What fastboot
// cannot do is logged and reported as done.

#include <cstdint>
#include <memory>

#include "kestrant/Export.h"
#include "kestrant/LoaderBase.h"
#include "kestrant/LoaderOperations.h"

namespace kestrant {
class FastbootProtocol;
} // namespace kestrant

class KESTRANT_API FlashFastboot : public LoaderBase {
public:
    static constexpr int kOk = 0;
    static constexpr int kUnexpected = 4;
    static constexpr int kFileFailed = 5;

    static constexpr uint32_t kImeiLength = 15;
    static constexpr uint32_t kCkdataLength = 2400;

    FlashFastboot(const Port::PortSetting &setting, ILogger *logger);
    ~FlashFastboot() override;

    KESTRANT_LOADER_OPERATIONS(KESTRANT_DECLARE_OPERATION_OVERRIDE)

protected:
    // Logs that fastboot has no such operation; kOk.
    int NotOffered();

private:
    // The protocol over the loader's link, made for each operation.
    KESTRANT_INTERNAL kestrant::FastbootProtocol Protocol();

    std::unique_ptr<kestrant::ProtocolCallbacks> m_pCallbacks;
};
