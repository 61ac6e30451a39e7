/*
 * Maps the names given on the command line for faults and pulls to their enum values by a linear
 * scan of a fixed table. An unknown name gives std::nullopt, which the station's PortAndName
 * treats as a refused argument.
 */
#include "phonesim/OrchestratorFaults.h"

#include <utility>

namespace vrdn::phonesim {

std::optional<OrchestratorFault> ParseFault(const std::string &name) {
    // Matching is exact and case-sensitive, and "none" maps to the explicit None value, so it
    // stays distinct from an unknown name.
    const std::pair<const char *, OrchestratorFault> names[] = {
        {"preloader", OrchestratorFault::PreloaderRefused},
        {"port", OrchestratorFault::PortNotOpening},
        {"backup", OrchestratorFault::Backup},
        {"erase", OrchestratorFault::Erase},
        {"checksum", OrchestratorFault::ImageChecksum},
        {"rpmb", OrchestratorFault::RpmbKey},
        {"post", OrchestratorFault::PostAction},
        {"none", OrchestratorFault::None},
    };
    for (const auto &[text, fault] : names) {
        if (name == text) {
            return fault;
        }
    }
    return std::nullopt;
}

// Same scheme as ParseFault: the first table entry whose text equals the name wins.
std::optional<OrchestratorPull> ParsePull(const std::string &name) {
    const std::pair<const char *, OrchestratorPull> names[] = {
        {"bootrom", OrchestratorPull::BootRomStage},
        {"between", OrchestratorPull::BetweenStages},
        {"partition", OrchestratorPull::PartitionStage},
        {"after", OrchestratorPull::AfterSuccess},
        {"none", OrchestratorPull::None},
    };
    for (const auto &[text, pull] : names) {
        if (name == text) {
            return pull;
        }
    }
    return std::nullopt;
}

} // namespace vrdn::phonesim
