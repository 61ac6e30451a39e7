// The boot ROM's replies, both versions, as BootRomProtocol reads them. The
// first byte picks the version and the flags (never a pause); the rest is
// what the phone answers, read as the exchange asks for it.
#include "FuzzWorkspace.h"
#include "ProtocolCallbacks.h"
#include "kestrant/BootRomProtocol.h"
#include "kestrant/ReplyLink.h"

#include <vector>

namespace {
constexpr std::uint32_t kAddress = 0x40000000;

// A preloader image of 0x900 bytes whose first 8 bytes are a header (an
// address and a size of 0x800), so both header modes have something to send.
std::vector<std::uint8_t> PreloaderImage() {
    std::vector<std::uint8_t> bytes(0x900);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    }
    const std::uint8_t header[8] = {0x40, 0, 0, 0, 0, 0, 0x08, 0};
    std::copy(header, header + 8, bytes.begin());
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const std::string image =
        vrdn::fuzz::FuzzWorkspace::Get().WriteFile("preloader.bin", PreloaderImage());
    if (size == 0) {
        return 0;
    }
    const std::uint8_t choice = data[0];
    // One protocol for the process: its transfer buffer is large, and every
    // download sets the state it uses anew.
    static kestrant::testing::ReplyLink link;
    static const kestrant::ProtocolCallbacks callbacks;
    static BootRomProtocol protocol(link, callbacks, 1, nullptr);
    link.Replies(data + 1, size - 1);
    if ((choice & 1) == 0) {
        const std::uint32_t flags = (choice & 2) ? BootRomProtocol::kFlagHeaderInFile : 0;
        protocol.FlashPreloaderImage(kAddress, image, flags);
    } else {
        std::uint32_t flags = 0;
        flags |= (choice & 2) ? BootRomProtocol::kFlagNoChecksum : 0;
        flags |= (choice & 4) ? BootRomProtocol::kFlagLastImage : 0;
        flags |= (choice & 8) ? BootRomProtocol::kFlagPendingReply : 0;
        protocol.FlashPreloaderImageV2(image, kAddress, flags);
    }
    return 0;
}
