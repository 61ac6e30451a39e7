// Dunmarl over an AIF file: the first byte picks the options, the rest is the file.
#include "AifDumper.h"
#include "FuzzWorkspace.h"

// Empty input is refused because the first byte is the option byte and size - 1 would wrap around.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const vrdn::fuzz::FuzzWorkspace &workspace = vrdn::fuzz::FuzzWorkspace::Get();
    workspace.Clear();
    vrdn::dunmarl::DunmarlOptions options;
    options.aifPath = workspace.WriteFile("image.aif", data + 1, size - 1);
    constexpr vrdn::dunmarl::DumpMode kModes[] = {vrdn::dunmarl::DumpMode::Single,
                                                  vrdn::dunmarl::DumpMode::Multi,
                                                  vrdn::dunmarl::DumpMode::MultiPadded};
    // The low four bits modulo 3 pick the mode, so Single gets nibbles 0, 3, 6, 9, 12 and 15 and
    // the other two modes get five each. For example, byte 0x25 gives 5 % 3 = 2, which is
    // MultiPadded, with downloadHeader off because bit 0x10 is clear.
    options.mode = kModes[(data[0] & 0x0F) % 3];
    options.downloadHeader = (data[0] & 0x10) != 0;
    // Both output streams go to the workspace sink.
    vrdn::dunmarl::AifDumper(options, workspace.Sink(), workspace.Sink()).Run();
    return 0;
}
