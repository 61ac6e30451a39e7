// The XML download script loader, as libnimrel.so calls it.
#include <string_view>
#include <vector>

#include "ScriptLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::vector<nimrel::ScriptCommand> commands;
    nimrel::ScriptFailure failure;
    // Parse fills both commands and failure. The commands are checked whatever the parse reports.
    nimrel::ScriptLoader::Parse(std::string_view(reinterpret_cast<const char *>(data), size), commands,
                                failure);
    // Every command it returns must keep its partition count within NIMREL_MAX_PARTITIONS and a
    // zero in the last byte of its head name; otherwise the run traps.
    for (const nimrel::ScriptCommand &command : commands) {
        if (command.partitions.size() > NIMREL_MAX_PARTITIONS ||
            command.head.name[NIMREL_TEXT_FIELD - 1] != '\0') {
            __builtin_trap();
        }
    }
    return 0;
}
