/*
 * Reads the leading pieces of a flash image file in call order: the 7-byte signature, two 32-bit
 * words, then one record header. Each buffer starts zeroed, so bytes the file lacks read as 0.
 */
#include "HeaderWords.h"

#include "imagetools/FileIo.h"
#include "vrdn/formats/ByteOrder.h"

namespace vrdn::fexmo {

std::array<std::uint8_t, 7> ReadSignature(std::FILE *in) {
    std::array<std::uint8_t, 7> signature{};
    imagetools::ReadSome(in, signature.data(), signature.size());
    return signature;
}

HeaderWords ReadHeaderWords(std::FILE *in) {
    std::uint8_t words[8] = {};
    imagetools::ReadSome(in, words, sizeof(words));
    // Bytes 0 to 3 give word1 and bytes 4 to 7 give word2, each little-endian.
    return {formats::LoadLe32(words), formats::LoadLe32(words + 4)};
}

flashimage::RecordHeader ReadRecordHeader(std::FILE *in) {
    std::array<std::uint8_t, flashimage::RecordHeader::kSize> bytes{};
    imagetools::ReadSome(in, bytes.data(), bytes.size());
    return *flashimage::RecordHeader::Decode(bytes);
}

} // namespace vrdn::fexmo
