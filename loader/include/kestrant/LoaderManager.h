#pragma once
// The registry of loaders: at most one per port number and port kind,
// created on demand by the protocol nibble of the mode word and shared by
// whoever asks for that port.

#include "halvex/Port.h"
#include "kestrant/Export.h"
#include "kestrant/LoaderBase.h"
#include "ostrel/ILogger.h"

class KESTRANT_API LoaderManager {
public:
    // Settings of a new flash-loader protocol loader.
    static constexpr uint32_t kSmallReadBackChunk = 0x400;
    static constexpr uint32_t kLargeReadBackChunk = 0x7000;
    static constexpr uint32_t kLargestSector = 0x84000;
    static constexpr uint32_t kEraseUnit = 0x400000;

    // The loader of the setting's port, created when missing. Throws
    // LoaderException "Invalid port number!" or "Failed to create a new loader!".
    static LoaderBase *GetVrdnKestrant(const Port::PortSetting &setting, ILogger *logger,
                                       unsigned long modeWord);
    // Gives the loader's port back and deletes it; null or unknown loaders are ignored.
    static void ReleaseLoader(LoaderBase *loader);
    // Deletes every loader; their ports stay with the port library.
    static void ReleaseAllLoaders();

    LoaderManager() = default;
    LoaderManager(const LoaderManager &) = default;
    LoaderManager &operator=(const LoaderManager &) { return *this; }
};
