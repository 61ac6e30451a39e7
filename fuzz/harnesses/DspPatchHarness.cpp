// The DSP patch parser over one or two patch files. The input is split at
// its first form feed: before it the first patch file, after it the second
// (absent without a form feed); the first patch file may include "inc.txt",
// which holds the second part too.
#include <algorithm>
#include <cstdlib>

#include "FuzzWorkspace.h"
#include "sorvind_sysparm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const vrdn::fuzz::FuzzWorkspace &workspace = vrdn::fuzz::FuzzWorkspace::Get();
    workspace.Clear();
    const std::uint8_t *end = data + size;
    const std::uint8_t *split = std::find(data, end, std::uint8_t{'\f'});
    const std::string first = workspace.WriteFile("first.txt", data, static_cast<std::size_t>(split - data));
    std::string second;
    if (split != end) {
        second = workspace.WriteFile("inc.txt", split + 1, static_cast<std::size_t>(end - split - 1));
    }
    const std::string output = (workspace.Folder() / "patch.bin").string();
    char *text = nullptr;
    TOOL_ParseDspPatch(first.c_str(), second.empty() ? nullptr : second.c_str(), output.c_str(), &text);
    return 0;
}
