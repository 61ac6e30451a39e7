// The six functions of libnimrel.so over one loaded script.
#include <cstdio>
#include <new>
#include <vector>

#include "ScriptLoader.h"
#include "nimrel/nimrel_abi.h"

namespace {

// The loaded script; empty when none is loaded (single-threaded by contract).
std::vector<nimrel::ScriptCommand> &Loaded() {
    // A function-local static built on first use; every export reads or replaces this one vector.
    static std::vector<nimrel::ScriptCommand> commands;
    return commands;
}

void FreePartitions(NimrelCommand &command) {
    // Walks all 64 slots, not just partitionCount of them, and nulls each, so freeing twice
    // deletes nothing twice.
    for (NimrelPartition *&partition : command.partitions) {
        delete partition;
        partition = nullptr;
    }
    command.partitionCount = 0;
}

} // namespace

extern "C" {

NIMREL_API int AllocateMem(NimrelCommand **command) {
    if (command == nullptr) {
        return 0;
    }
    *command = new (std::nothrow) NimrelCommand{};
    // The nothrow new yields null instead of throwing, which becomes the 0 result.
    return *command != nullptr ? 1 : 0;
}

NIMREL_API void DeallocateMem(NimrelCommand **command) {
    if (command == nullptr || *command == nullptr) {
        return;
    }
    FreePartitions(**command);
    delete *command;
    *command = nullptr;
}

NIMREL_API int LoadUsbDownloadXML(const char *path) {
    // Cleared first, so a null path or a failed parse leaves no script loaded.
    Loaded().clear();
    if (path == nullptr) {
        return 1;
    }
    // Parsed into a local vector and moved into Loaded only on success.
    std::vector<nimrel::ScriptCommand> commands;
    nimrel::ScriptFailure failure;
    try {
        if (!nimrel::ScriptLoader::Load(path, commands, failure)) {
            std::fprintf(stderr, "nimrel: %s:%zu: %s\n", path, failure.line, failure.reason.c_str());
            return 1;
        }
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "nimrel: %s:0: out of memory\n", path);
        return 1;
    }
    Loaded() = std::move(commands);
    return 0;
}

// Swapping with an empty vector also frees the capacity, which clear keeps.
NIMREL_API void UnLoadUsbDownloadXML(void) { std::vector<nimrel::ScriptCommand>().swap(Loaded()); }

NIMREL_API int GetNumCommandDescriptor(void) { return static_cast<int>(Loaded().size()); }

NIMREL_API int GetCommandDescriptor(NimrelCommand *command, int index) {
    const auto &commands = Loaded();
    if (command == nullptr || index < 0 || static_cast<size_t>(index) >= commands.size()) {
        return 1;
    }
    // The earlier fill's partitions go first; if a copy below fails, command is left with none.
    FreePartitions(*command);
    const nimrel::ScriptCommand &source = commands[static_cast<size_t>(index)];
    NimrelCommand filled = source.head;
    // Each partition is copied into its own allocation in filled, and *command is overwritten only
    // after all of them succeed; on failure, the copies made so far are freed.
    for (size_t i = 0; i < source.partitions.size(); ++i) {
        filled.partitions[i] = new (std::nothrow) NimrelPartition(source.partitions[i]);
        if (filled.partitions[i] == nullptr) {
            FreePartitions(filled);
            return 1;
        }
    }
    *command = filled;
    return 0;
}

} // extern "C"
