/*
 * Converts the 15-byte flash image header between struct and bytes. The seven signature bytes sit
 * at offset 0, word1 at 7 and word2 at 11, both little-endian. Decode and Encode are inverses for
 * any 15 bytes. Kind re-reads the stored signature, so an unknown or all-zero signature is Raw.
 */
#include "flashimage/ImageFileHeader.h"

#include "vrdn/formats/ByteOrder.h"

#include <algorithm>

namespace vrdn::flashimage {

using formats::LoadLe32;
using formats::StoreLe32;

ImageFileHeader ImageFileHeader::Make(FileKind kind, std::uint32_t word1, std::uint32_t word2) {
    ImageFileHeader header;
    const std::string_view text = SignatureOf(kind);
    // Raw's signature is empty, so nothing is copied and the signature stays seven zero bytes.
    std::copy(text.begin(), text.end(), header.signature.begin());
    header.word1 = word1;
    header.word2 = word2;
    return header;
}

std::optional<ImageFileHeader> ImageFileHeader::Decode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kSize) {
        return std::nullopt;
    }
    ImageFileHeader header;
    // Bytes beyond the fifteenth are not read.
    std::copy_n(bytes.begin(), kSignatureSize, header.signature.begin());
    header.word1 = LoadLe32(bytes.data() + kWord1Offset);
    header.word2 = LoadLe32(bytes.data() + kWord2Offset);
    return header;
}

std::array<std::uint8_t, ImageFileHeader::kSize> ImageFileHeader::Encode() const {
    // EncodeTo writes all 15 bytes, so the zero fill is fully overwritten.
    std::array<std::uint8_t, kSize> out{};
    EncodeTo(out);
    return out;
}

void ImageFileHeader::EncodeTo(std::span<std::uint8_t, kSize> out) const {
    std::copy(signature.begin(), signature.end(), out.begin());
    StoreLe32(out.data() + kWord1Offset, word1);
    StoreLe32(out.data() + kWord2Offset, word2);
}

FileKind ImageFileHeader::Kind() const { return ClassifySignature(std::span<const std::uint8_t>(signature)); }

} // namespace vrdn::flashimage
