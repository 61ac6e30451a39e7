/*
 * Serialises an AifBuilder into the bytes of a test AIF file: the header words, the root data,
 * then each region header followed by its data. Each next offset is computed from the running file
 * size. lastPointsTo and firstOffset let a test build looping or misplaced chains.
 */
#include "AifBuilder.h"

#include "vrdn/formats/ByteOrder.h"

namespace vrdn::dunmarl::testing {

namespace {
// Overwrites four bytes already in the string, so the offset must lie inside it.
void PutWord(std::string &bytes, std::size_t offset, std::uint32_t value) {
    std::uint8_t word[4];
    formats::StoreBe32(word, value);
    bytes.replace(offset, 4, reinterpret_cast<const char *>(word), 4);
}
} // namespace

std::string AifBuilder::Bytes() const {
    std::string bytes(128, '\0');
    PutWord(bytes, 0x0C, entryPoint);
    PutWord(bytes, 0x14, codeSize);
    PutWord(bytes, 0x18, dataSize);
    PutWord(bytes, 0x28, imageBase);
    bytes += rootData;
    std::vector<std::uint32_t> offsets;
    // Offsets are known before any header is written. Region i starts at 128 + root data + the sum
    // of 44 + data of all earlier regions; with 0x18 root bytes, the first header sits at 0x98.
    std::size_t offset = bytes.size();
    for (const AifRegion &region : regions) {
        offsets.push_back(static_cast<std::uint32_t>(offset));
        offset += 44 + region.data.size();
    }
    // With no regions, the first offset is 0, which ends the chain at once.
    PutWord(bytes, 0x38, firstOffset.value_or(offsets.empty() ? 0 : offsets.front()));
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const AifRegion &region = regions[i];
        std::string header(44, '\0');
        std::uint32_t next = i + 1 < regions.size() ? offsets[i + 1] : 0;
        // Replaces the last header's terminating zero with an earlier region's offset to form a
        // loop.
        if (i + 1 == regions.size() && lastPointsTo) {
            next = offsets[*lastPointsTo];
        }
        PutWord(header, 0, next);
        PutWord(header, 4, region.loadAddress);
        PutWord(header, 8, region.declaredSize.value_or(static_cast<std::uint32_t>(region.data.size())));
        // A name of 32 bytes or more fills the field with no NUL, which the decoder reads as its
        // first 31 bytes.
        header.replace(12, std::min<std::size_t>(region.name.size(), 32), region.name.substr(0, 32));
        bytes += header + region.data;
    }
    return bytes;
}

} // namespace vrdn::dunmarl::testing
