// The COM folder as the platform lists it: entries COM1 and COM7 lead (COM7
// through a second link) to a character device, and COM1's description
// file "COM1.desc" is the input. The input is also taken as a port name or
// path to resolve, as a program's port argument is.
#include "FuzzWorkspace.h"
#include "vrdn/platform/com_namespace.h"

#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using vrdn::platform::ComNamespace;
    const vrdn::fuzz::FuzzWorkspace &workspace = vrdn::fuzz::FuzzWorkspace::Get();
    static const bool ready = [&] {
        const std::filesystem::path &folder = workspace.Folder();
        ::symlink("/dev/null", (folder / "COM1").c_str());
        ::symlink("/dev/null", (folder / "device").c_str());
        ::symlink("device", (folder / "COM7").c_str());
        return ::setenv("VRDN_COM_DIR", folder.c_str(), 1) == 0;
    }();
    (void)ready;
    workspace.WriteFile("COM1.desc", data, size);
    ComNamespace::List();
    const std::string_view name(reinterpret_cast<const char *>(data), size);
    ComNamespace::ParseName(name);
    ComNamespace::Resolve(name);
    return 0;
}
