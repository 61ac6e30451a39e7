// The parameter compiler over one source text, or its print-back over one
// image file: the first byte chooses, the rest is the file.
#include <cstdlib>

#include "FuzzWorkspace.h"
#include "sorvind_sysparm.h"

// The preprocessor library keeps a few bytes per run for good.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions() {
    return "leak:libmcpp.so\n";
}

// The preprocessor library's name lookup compares past a shorter stored name;
// a byte-wise memcmp stops at that name's zero and never leaves it.
extern "C" __attribute__((visibility("default"), used)) const char *__asan_default_options() {
    return "strict_memcmp=0";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const vrdn::fuzz::FuzzWorkspace &workspace = vrdn::fuzz::FuzzWorkspace::Get();
    workspace.Clear();
    const std::string input = workspace.WriteFile("input", data + 1, size - 1);
    const std::string output = (workspace.Folder() / "output").string();
    char *text = nullptr;
    if (data[0] % 2 == 0) {
        // Compile with no-fail, so a source with problems still reaches the image code.
        static int noFail = 1;
        TOOL_SetNoFail(&noFail);
        TOOL_ParseSystemParms(1 + (data[0] >> 1) % 2, input.c_str(), output.c_str(), &text);
    } else {
        TOOL_ParseSystemBinary(5 + (data[0] >> 1) % 4, input.c_str(), output.c_str(), &text);
    }
    return 0;
}
