#pragma once
// Reads an XML download script into command descriptors, checking its
// structure only: the values stay text for the program to interpret.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "nimrel/nimrel_abi.h"

namespace nimrel {

// One command: the descriptor's own fields (its partition pointers unset)
// and its partitions in document order.
struct ScriptCommand {
    NimrelCommand head{};
    std::vector<NimrelPartition> partitions;
};

struct ScriptFailure {
    size_t line = 0; // 0: the file as a whole
    std::string reason;
};

class ScriptLoader {
public:
    // False with the failure when the file cannot be read, is too large or
    // is not a valid script; commands are then left empty.
    static bool Load(const std::string &path, std::vector<ScriptCommand> &commands, ScriptFailure &failure);
    // The same for the bytes of a script.
    static bool Parse(std::string_view bytes, std::vector<ScriptCommand> &commands, ScriptFailure &failure);
};

} // namespace nimrel
