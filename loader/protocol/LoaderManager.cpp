/*
 * Keeps one list of loaders for the whole process, keyed by port number and port kind.
 * GetVrdnKestrant returns the listed loader for a port, or else builds one of the family the mode
 * word names and lists it. ReleaseLoader takes a loader off the list, hands its port back to
 * PortManager and deletes it. ReleaseAllLoaders deletes them all. A single mutex serialises the
 * three, and a pointer that was handed out stays valid until its loader is released.
 */
#include "kestrant/LoaderManager.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "LibraryLog.h"
#include "SettingFields.h"
#include "TestSeams.h"
#include "halvex/PortManager.h"
#include "kestrant/BootROM.h"
#include "kestrant/FlashFastboot.h"
#include "kestrant/LoaderException.h"
#include "kestrant/VrdnKestrant.h"
#include "vrdn/formats/ModeWord.h"

namespace {

constexpr const char *kSource = "LoaderManager";
// Checked against the raw setting value. A negative or too large number throws before any
// conversion is used.
constexpr unsigned kMinPort = 1;
constexpr unsigned kMaxPort = 255;

// A loader's address as the lines show it: its low 32 bits, eight hex digits.
unsigned AddressText(const void *loader) {
    // On a 64-bit build this keeps only the low 32 bits, to match the %08x in the log lines.
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(loader));
}

// Allocated once and never destroyed: nothing is released while the library
// unloads; the station's shutdown call deletes the loaders.
struct Registry {
    std::mutex lock;
    std::vector<std::unique_ptr<LoaderBase>> loaders;
    std::atomic<ILogger *> logger{nullptr};
};

Registry &TheRegistry() {
    // The local static is set up once even when the first calls come from several threads at the
    // same time.
    static Registry *registry = new Registry;
    return *registry;
}

std::unique_ptr<LoaderBase> CreateLoader(vrdn::formats::ModeWord modeWord, const Port::PortSetting &setting,
                                         ILogger *logger, const std::string &prefix) {
    // The family None gives a null pointer, which the caller turns into a LoaderException.
    switch (modeWord.Family()) {
    case vrdn::formats::LoaderFamily::BootRom: {
        auto loader = std::make_unique<BootROM>(setting, logger);
        kestrant::LogTo(logger, kestrant::kSeverityInfo, kSource, __LINE__, prefix,
                        "GetVrdnKestrant:Create new BootROM: 0x%08x.", AddressText(loader.get()));
        return loader;
    }
    case vrdn::formats::LoaderFamily::FlashLoader: {
        auto loader = std::make_unique<VrdnKestrant>(setting, logger);
        kestrant::LogTo(logger, kestrant::kSeverityInfo, kSource, __LINE__, prefix,
                        "GetVrdnKestrant:Create new VrdnKestrant: 0x%08x.", AddressText(loader.get()));
        // Only the flash loader family is given chunk, sector and erase sizes.
        loader->SetReadBackChunkSize(modeWord.SmallReadBackChunks() ? LoaderManager::kSmallReadBackChunk
                                                                    : LoaderManager::kLargeReadBackChunk);
        loader->SetLargestSectorSize(LoaderManager::kLargestSector);
        loader->SetEraseUnit(LoaderManager::kEraseUnit);
        return loader;
    }
    case vrdn::formats::LoaderFamily::Fastboot: {
        auto loader = std::make_unique<FlashFastboot>(setting, logger);
        kestrant::LogTo(logger, kestrant::kSeverityInfo, kSource, __LINE__, prefix,
                        "GetFlashFastboot:Create new FlashFastboot: 0x%08x.", AddressText(loader.get()));
        return loader;
    }
    case vrdn::formats::LoaderFamily::None:
        break;
    }
    return nullptr;
}

} // namespace

LoaderBase *LoaderManager::GetVrdnKestrant(const Port::PortSetting &setting, ILogger *logger,
                                           unsigned long modeWord) {
    Registry &registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // Kept for ReleaseLoader, which takes no logger of its own. The logger from the latest call is
    // the one used.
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
        // An existing loader is returned whatever the mode word says. The same port number with a
        // different kind gets a loader of its own.
        if (loader->GetPortNumber() == port && loader->GetPortMode() == kind) {
            kestrant::LogTo(logger, kestrant::kSeverityInfo, kSource, __LINE__, prefix,
                            "GetVrdnKestrant:Found the port in the PortManager.loader: 0x%08x.",
                            AddressText(loader.get()));
            return loader.get();
        }
    }

    // The mode word's upper half of a 64-bit long carries nothing.
    std::unique_ptr<LoaderBase> created =
        CreateLoader(vrdn::formats::ModeWord(static_cast<uint32_t>(modeWord)), setting, logger, prefix);
    if (!created) {
        throw LoaderException("Failed to create a new loader!");
    }
    // The registry owns the loader from here on, and callers hold only the raw pointer.
    registry.loaders.push_back(std::move(created));
    kestrant::seams::NoteLoaderCount(registry.loaders.size());
    return registry.loaders.back().get();
}

void LoaderManager::ReleaseLoader(LoaderBase *loader) {
    if (!loader) {
        return;
    }
    Registry &registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // The loader's own entry: the one of its port number and kind.
    const unsigned port = loader->GetPortNumber();
    const int kind = loader->GetPortMode();
    const auto entry =
        std::find_if(registry.loaders.begin(), registry.loaders.end(),
                     [port, kind](const std::unique_ptr<LoaderBase> &listed) {
                         return listed->GetPortNumber() == port && listed->GetPortMode() == kind;
                     });
    if (entry == registry.loaders.end()) {
        // A loader that is not listed is left alone.
        return;
    }
    kestrant::LogTo(registry.logger.load(), kestrant::kSeverityInfo, kSource, __LINE__,
                    kestrant::PortPrefix(port, "LoaderManager"), "Release VrdnKestrant.");
    // Out of the list first: when the port library throws, the loader is
    // no longer listed and is left as it is.
    LoaderBase *released = entry->release();
    registry.loaders.erase(entry);
    kestrant::seams::NoteLoaderCount(registry.loaders.size());
    // The port is handed back to PortManager before the loader is deleted.
    if (Port *held = released->PortObject()) {
        PortManager::ReleasePort(held);
    }
    delete released;
}

void LoaderManager::ReleaseAllLoaders() {
    Registry &registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    for (std::unique_ptr<LoaderBase> &loader : registry.loaders) {
        // Unlike ReleaseLoader, this hands no ports back to PortManager.
        loader.reset(); // in list order
    }
    registry.loaders.clear();
    kestrant::seams::NoteLoaderCount(0);
}
