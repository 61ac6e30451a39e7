#include "kestrant/LoaderManager.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "LibraryLog.h"
#include "ManagerState.h"
#include "SettingFields.h"
#include "halvex/PortManager.h"
#include "kestrant/BootROM.h"
#include "kestrant/FlashFastboot.h"
#include "kestrant/LoaderException.h"
#include "kestrant/TestHooks.h"
#include "kestrant/VrdnKestrant.h"

namespace {

constexpr const char *kSource = "LoaderManager";
constexpr unsigned kMinPort = 1;
constexpr unsigned kMaxPort = 255;
constexpr unsigned long kNibbleShift = 12;
constexpr unsigned long kNibbleMask = 0xF;
constexpr unsigned long kDeviceTypeMask = 0xFF000000;
constexpr unsigned long kLargestSmallChunkType = 0x03000000;

// Allocated once and never destroyed: nothing is released while the library
// unloads; the station's shutdown call deletes the loaders.
struct Registry {
    std::mutex lock;
    std::vector<std::unique_ptr<LoaderBase>> loaders;
    std::atomic<ILogger *> logger{nullptr};
};

Registry &TheRegistry() {
    static Registry *registry = new Registry;
    return *registry;
}

std::unique_ptr<LoaderBase> CreateLoader(unsigned nibble, const Port::PortSetting &setting, ILogger *logger,
                                         unsigned long modeWord, const std::string &prefix) {
    switch (nibble) {
    case 1:
    case 4:
    case 5: {
        auto loader = std::make_unique<BootROM>(setting, logger);
        kestrant::LogTo(logger, kestrant::kSeverityInfo, kSource, __LINE__, prefix,
                        "GetVrdnKestrant:Create new BootROM: 0x%08lx.",
                        reinterpret_cast<unsigned long>(loader.get()));
        return loader;
    }
    case 6: {
        auto loader = std::make_unique<VrdnKestrant>(setting, logger);
        kestrant::LogTo(logger, kestrant::kSeverityInfo, kSource, __LINE__, prefix,
                        "GetVrdnKestrant:Create new VrdnKestrant: 0x%08lx.",
                        reinterpret_cast<unsigned long>(loader.get()));
        const bool smallChunks = (modeWord & kDeviceTypeMask) <= kLargestSmallChunkType;
        loader->SetReadBackChunkSize(smallChunks ? LoaderManager::kSmallReadBackChunk
                                                 : LoaderManager::kLargeReadBackChunk);
        loader->SetLargestSectorSize(LoaderManager::kLargestSector);
        loader->SetEraseUnit(LoaderManager::kEraseUnit);
        return loader;
    }
    case 7: {
        auto loader = std::make_unique<FlashFastboot>(setting, logger);
        kestrant::LogTo(logger, kestrant::kSeverityInfo, kSource, __LINE__, prefix,
                        "GetFlashFastboot:Create new FlashFastboot: 0x%08lx.",
                        reinterpret_cast<unsigned long>(loader.get()));
        return loader;
    }
    default:
        return nullptr;
    }
}

} // namespace

namespace kestrant {
ILogger *ManagerLogger() { return TheRegistry().logger.load(); }

namespace testing {
size_t LoaderCount() {
    Registry &registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    return registry.loaders.size();
}
} // namespace testing
} // namespace kestrant

LoaderBase *LoaderManager::GetVrdnKestrant(const Port::PortSetting &setting, ILogger *logger,
                                           unsigned long modeWord) {
    Registry &registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.logger.store(logger);

    const unsigned port = kestrant::SettingPortNumber(setting);
    const int kind = kestrant::SettingPortKind(setting);
    if (kestrant::SettingPortNumberRaw(setting) < static_cast<long>(kMinPort) ||
        kestrant::SettingPortNumberRaw(setting) > static_cast<long>(kMaxPort)) {
        throw LoaderException("Invalid port number!");
    }
    const std::string prefix = kestrant::PortPrefix(port, "LoaderManager");
    kestrant::LogTo(logger, kestrant::kSeverityVerbose, kSource, __LINE__, prefix,
                    "Get VrdnKestrant for Port: port_number = %u", port);

    for (const std::unique_ptr<LoaderBase> &loader : registry.loaders) {
        if (loader->GetPortNumber() == port && loader->GetPortMode() == kind) {
            kestrant::LogTo(logger, kestrant::kSeverityInfo, kSource, __LINE__, prefix,
                            "GetVrdnKestrant:Found the port in the PortManager.loader: 0x%08lx.",
                            reinterpret_cast<unsigned long>(loader.get()));
            return loader.get();
        }
    }

    const unsigned nibble = static_cast<unsigned>((modeWord >> kNibbleShift) & kNibbleMask);
    std::unique_ptr<LoaderBase> created = CreateLoader(nibble, setting, logger, modeWord, prefix);
    if (!created) {
        throw LoaderException("Failed to create a new loader!");
    }
    registry.loaders.push_back(std::move(created));
    return registry.loaders.back().get();
}

void LoaderManager::ReleaseLoader(LoaderBase *loader) {
    if (!loader) {
        return;
    }
    Registry &registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // Found by identity, so a pointer that is no longer listed is never called.
    const auto entry =
        std::find_if(registry.loaders.begin(), registry.loaders.end(),
                     [loader](const std::unique_ptr<LoaderBase> &l) { return l.get() == loader; });
    if (entry == registry.loaders.end()) {
        return;
    }
    std::unique_ptr<LoaderBase> owned = std::move(*entry);
    registry.loaders.erase(entry);
    kestrant::LogTo(registry.logger.load(), kestrant::kSeverityInfo, kSource, __LINE__,
                    kestrant::PortPrefix(owned->GetPortNumber(), "LoaderManager"), "Release VrdnKestrant.");
    if (Port *port = owned->PortObject()) {
        PortManager::ReleasePort(port);
    }
}

void LoaderManager::ReleaseAllLoaders() {
    Registry &registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    for (std::unique_ptr<LoaderBase> &loader : registry.loaders) {
        loader.reset(); // in list order
    }
    registry.loaders.clear();
}
