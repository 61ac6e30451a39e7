#pragma once
#include "RunState.h"
#include "flashimage/Geometry.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

namespace vrdn::fexmo {

enum class Action {
    CreateBin,     // "-c" list output
    SplitBin,      // "-t" input
    AppendWinCe,   // "-w" wince nucleus address
    DumpNucleus,   // "-r" input output
    DumpWinCe,     // "-m" input output
    AndroidKernel, // "-k" input output
    AndroidSystem, // "-y" input output
    DumpHeader,    // "-i" input
};

struct Command {
    Action action = Action::CreateBin;
    flashimage::Geometry geometry = flashimage::Geometry::SmallPage;
    std::vector<std::wstring> arguments; // the files (and the address of "-w") behind the action
    std::uint32_t flashStart = 0;        // "-w"'s address, read whole
};

// Reads the options up to the action and the arguments behind it. When the
// run ends here (usage, a bad option, a missing argument, an address of "-w"
// that is not wholly a hexadecimal number) the texts are
// written and the exit status is given instead.
std::variant<Command, int> ParseCommandLine(const std::vector<std::wstring> &args, RunState &run);

void PrintUsage(std::FILE *out);

} // namespace vrdn::fexmo
