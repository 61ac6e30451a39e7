#pragma once
// What can go wrong with an orchestrated phone: a failure at a named step,
// or the phone pulled at a named point.

#include <cstdint>
#include <optional>
#include <string>

namespace vrdn::phonesim {

enum class OrchestratorFault {
    None,
    PreloaderRefused, // the boot ROM refuses the preloader's address
    PortNotOpening,   // after the arrival probe, the line cannot be opened
    Backup,           // the first read-back is refused
    Erase,            // the line drops at the first erase
    ImageChecksum,    // an Android image ends with a wrong checksum
    RpmbKey,          // the RPMB key command is refused
    PostAction,       // the line drops after the last RPMB exchange (the IMEI)
};

enum class OrchestratorPull {
    None,
    BootRomStage,   // during the first image of the boot-ROM stage
    BetweenStages,  // after the boot-ROM stage, never coming back
    PartitionStage, // during the partition stage
    AfterSuccess,   // once the post action is done
};

// "preloader", "port", "backup", "erase", "checksum", "rpmb", "post".
std::optional<OrchestratorFault> ParseFault(const std::string &name);
// "bootrom", "between", "partition", "after".
std::optional<OrchestratorPull> ParsePull(const std::string &name);

} // namespace vrdn::phonesim
