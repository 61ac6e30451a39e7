// Fastboot's replies ("OKAY", "DATA%08x", "OKAY%08x", anything else) as the
// fastboot protocol reads them over a link. The first byte picks the
// command; the rest is what the phone answers.
#include "FastbootProtocol.h"
#include "FuzzWorkspace.h"
#include "kestrant/ReplyLink.h"

#include <cstdint>
#include <string>

namespace {

// The loader's flash after a download: only an accepted download is flashed.
void DownloadThenFlash(kestrant::FastbootProtocol &protocol, int download, const char *name) {
    if (download == kestrant::FastbootProtocol::kOk) {
        protocol.Flash(name);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const vrdn::fuzz::FuzzWorkspace &workspace = vrdn::fuzz::FuzzWorkspace::Get();
    if (size == 0) {
        return 0;
    }
    static const std::string image = [&] {
        const std::uint8_t bytes[16] = {1, 2, 3};
        return workspace.WriteFile("boot.img", bytes, sizeof bytes);
    }();
    kestrant::testing::ReplyLink link(data + 1, size - 1);
    const kestrant::ProtocolCallbacks callbacks;
    kestrant::FastbootProtocol protocol(link, callbacks);
    static const unsigned char record[2400] = {};
    switch (data[0] % 8) {
    case 0:
        protocol.Command("getvar:version");
        break;
    case 1:
        DownloadThenFlash(protocol, protocol.Download(image.c_str()), "boot");
        break;
    case 2:
        DownloadThenFlash(protocol, protocol.Download(record, 0), "rpmb");
        break;
    case 3:
        protocol.Oem("wipe");
        break;
    case 4:
        protocol.Command("reboot");
        break;
    case 5:
        protocol.Flash("rpmb_key");
        break;
    case 6:
        DownloadThenFlash(protocol, protocol.Download(record, 15), "imei1");
        break;
    default:
        DownloadThenFlash(protocol, protocol.Download(record, sizeof record), "ckdata");
        break;
    }
    return 0;
}
