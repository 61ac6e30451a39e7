/*
 * Turns the raw bytes of the 128-byte AIF header and of each 44-byte region header into plain
 * structs by reading big-endian 32-bit words at fixed offsets. Nothing is checked here, so every
 * range, size and chain check is left to the caller.
 */
#include "AifFile.h"

#include "vrdn/formats/ByteOrder.h"

#include <algorithm>

namespace vrdn::dunmarl {

namespace {
constexpr std::size_t kEntryPointOffset = 0x0C;
constexpr std::size_t kCodeSizeOffset = 0x14;
constexpr std::size_t kDataSizeOffset = 0x18;
constexpr std::size_t kImageBaseOffset = 0x28;
constexpr std::size_t kFirstRegionOffset = 0x38;

constexpr std::size_t kLoadAddressOffset = 0x04;
constexpr std::size_t kRegionSizeOffset = 0x08;
constexpr std::size_t kNameOffset = 0x0C;
// The last byte of the 32-byte name field is never read, so a name that fills all 32 bytes comes
// out as its first 31.
constexpr std::size_t kLongestName = RegionHeader::kNameField - 1;
} // namespace

AifHeader AifHeader::Decode(const std::array<std::uint8_t, kSize> &bytes) {
    using formats::LoadBe32;
    AifHeader header;
    header.entryPoint = LoadBe32(bytes.data() + kEntryPointOffset);
    header.codeSize = LoadBe32(bytes.data() + kCodeSizeOffset);
    header.dataSize = LoadBe32(bytes.data() + kDataSizeOffset);
    header.imageBase = LoadBe32(bytes.data() + kImageBaseOffset);
    header.firstRegionOffset = LoadBe32(bytes.data() + kFirstRegionOffset);
    return header;
}

RegionHeader RegionHeader::Decode(const std::array<std::uint8_t, kSize> &bytes) {
    using formats::LoadBe32;
    RegionHeader header;
    header.nextOffset = LoadBe32(bytes.data());
    header.loadAddress = LoadBe32(bytes.data() + kLoadAddressOffset);
    header.size = LoadBe32(bytes.data() + kRegionSizeOffset);
    const auto *name = bytes.data() + kNameOffset;
    // The search stops at the first NUL or after 31 bytes, whichever comes first; a field holding
    // "A" and then NULs gives the name "A".
    const auto *end = std::find(name, name + kLongestName, 0);
    header.name.assign(name, end);
    return header;
}

} // namespace vrdn::dunmarl
