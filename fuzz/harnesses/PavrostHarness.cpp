// Pavrost over one delivery file.
#include "FuzzWorkspace.h"
#include "Pavrost.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const vrdn::fuzz::FuzzWorkspace &workspace = vrdn::fuzz::FuzzWorkspace::Get();
    workspace.Clear();
    const std::string input = workspace.WriteFile("input", data, size);
    // The arguments are the delivery file, then two output paths, "one" and "two", inside the
    // workspace folder; messages go to the sink.
    vrdn::pavrost::RunPavrost(
        {input, (workspace.Folder() / "one").string(), (workspace.Folder() / "two").string()},
        workspace.Sink());
    return 0;
}
