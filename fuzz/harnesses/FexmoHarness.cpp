// Fexmo's modes over one input file. A first byte of c, t, i, r, m, y or k
// picks the mode and the rest is the input; anything else is an image list
// for -c. Lists may name a.bin, b.bin, a FIFO "fifo" and a folder "folder".
#include "Fexmo.h"
#include "FuzzWorkspace.h"

#include <cstring>
#include <sys/stat.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const vrdn::fuzz::FuzzWorkspace &workspace = vrdn::fuzz::FuzzWorkspace::Get();
    workspace.Clear({"a.bin", "b.bin", "fifo", "folder"});
    static const bool ready = [&] {
        const std::uint8_t image[64] = {1, 2, 3, 4};
        workspace.WriteFile("a.bin", image, sizeof image);
        workspace.WriteFile("b.bin", image, 8);
        ::mkfifo((workspace.Folder() / "fifo").c_str(), 0600);
        std::filesystem::create_directory(workspace.Folder() / "folder");
        return true;
    }();
    (void)ready;
    std::wstring mode = L"-c";
    if (size > 0 && data[0] != 0 && std::strchr("ctirmyk", data[0])) {
        mode = std::wstring(L"-") + static_cast<wchar_t>(data[0]);
        ++data;
        --size;
    }
    workspace.WriteFile("input", data, size);
    std::vector<std::wstring> args{mode, L"input"};
    if (mode != L"-t" && mode != L"-i") {
        args.push_back(L"output");
    }
    vrdn::fexmo::RunFexmo(args, workspace.Sink(), workspace.Sink());
    return 0;
}
