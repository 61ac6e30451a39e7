// Oskerin over one input file: the first byte picks the mode. The input read
// as a mode word must be a mode, an address that prints back as itself, or
// refused.
#include <cstdio>
#include <cstdlib>

#include "FuzzWorkspace.h"
#include "Oskerin.h"
#include "OskerinMode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string word(reinterpret_cast<const char *>(data), size);
    if (const auto address = vrdn::oskerin::ParseBaseAddress(word)) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%x", *address);
        if (vrdn::oskerin::ParseBaseAddress(text) != address) {
            std::abort();
        }
    }
    vrdn::oskerin::ChooseMode(word, word);
    const vrdn::fuzz::FuzzWorkspace &workspace = vrdn::fuzz::FuzzWorkspace::Get();
    workspace.Clear();
    const std::string input = workspace.WriteFile("input", data + 1, size - 1);
    const std::string output = (workspace.Folder() / "output").string();
    static const std::vector<std::vector<std::string>> kModes = {
        {"checksum"}, {"checksum", "bootcode"}, {"nandboot"}, {"0x1000"}, {}};
    std::vector<std::string> args{input, output};
    const std::vector<std::string> &mode = kModes[data[0] % kModes.size()];
    args.insert(args.end(), mode.begin(), mode.end());
    vrdn::oskerin::RunOskerin(args, workspace.Sink());
    return 0;
}
