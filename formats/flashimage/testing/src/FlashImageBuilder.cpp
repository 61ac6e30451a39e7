/*
 * Accumulates a flash image file in memory. The signature and header words are held apart from the
 * body, so Words may be called at any time, while Record, EndRecord and Append extend the body in
 * call order. Bytes joins the signature, eight word bytes and the body. Nothing checks that the
 * signature is seven bytes or that length words match the data written.
 */
#include "flashimage/testing/FlashImageBuilder.h"

#include "flashimage/ImageFileHeader.h"
#include "flashimage/RecordHeader.h"
#include "flashimage/testing/Pattern.h"

#include <algorithm>

namespace vrdn::flashimage::testing {

FlashImageBuilder::FlashImageBuilder(std::string_view signature) : signature_(signature) {}

FlashImageBuilder::FlashImageBuilder(FileKind kind) : signature_(SignatureOf(kind)) {}

FlashImageBuilder &FlashImageBuilder::Words(std::uint32_t word1, std::uint32_t word2) {
    word1_ = word1;
    word2_ = word2;
    return *this;
}

FlashImageBuilder &FlashImageBuilder::Record(std::uint32_t address, std::uint32_t length,
                                             std::uint32_t property, std::string_view data,
                                             std::size_t dataSize) {
    // Header words are written as given, so the length word may disagree with dataSize.
    const auto header = RecordHeader{address, length, property}.Encode();
    body_.append(header.begin(), header.end());
    // For example, data "abc" with dataSize 0x10 keeps 3 bytes and adds 13 bytes of 0xFF. Longer
    // data is cut to dataSize.
    const std::size_t kept = std::min(data.size(), dataSize);
    body_.append(data.substr(0, kept));
    body_.append(dataSize - kept, '\xFF');
    return *this;
}

FlashImageBuilder &FlashImageBuilder::Record(std::uint32_t address, std::uint32_t length,
                                             std::uint32_t property, std::string_view data) {
    return Record(address, length, property, data, data.size());
}

FlashImageBuilder &FlashImageBuilder::EndRecord(std::size_t dataSize) {
    // The data is passed as exact bytes, so an end record is padded with zeros, not 0xFF.
    return Record(0, 0, 0, std::string(dataSize, '\0'));
}

FlashImageBuilder &FlashImageBuilder::Append(std::string_view bytes) {
    body_.append(bytes);
    return *this;
}

std::string FlashImageBuilder::Bytes() const {
    std::string bytes = signature_;
    // Only the eight word bytes of an encoded header are taken. The signature comes from
    // signature_ at whatever length it has, so a short signature shifts the words earlier.
    std::uint8_t words[ImageFileHeader::kSize - kSignatureSize];
    ImageFileHeader header;
    header.word1 = word1_;
    header.word2 = word2_;
    const auto encoded = header.Encode();
    std::copy(encoded.begin() + kSignatureSize, encoded.end(), words);
    bytes.append(reinterpret_cast<const char *>(words), sizeof(words));
    bytes.append(body_);
    return bytes;
}

// substr clamps, so a cut past the end returns the whole file.
std::string FlashImageBuilder::Bytes(std::size_t cut) const { return Bytes().substr(0, cut); }

std::string ShortRecordNucleusFile(std::uint32_t nucleusCount, std::uint32_t dataLength,
                                   std::uint32_t winMobileCount, std::uint32_t winMobileLength) {
    FlashImageBuilder builder(FileKind::Nucleus);
    builder.Words(nucleusCount, winMobileCount);
    for (std::uint32_t i = 0; i < nucleusCount; ++i) {
        // Record i sits at address i * dataLength and uses pattern image i.
        builder.Record(i * dataLength, dataLength, 0, PatternBytes(dataLength, i));
    }
    for (std::uint32_t i = 0; i < winMobileCount; ++i) {
        // Addresses restart at 0. A third word of i + 1 is never 0, so the first record, at
        // address 0, does not read as an end record. Images from 100 keep these bytes apart from
        // the NUCLEUS records.
        builder.Record(i * winMobileLength, winMobileLength, i + 1, PatternBytes(winMobileLength, 100 + i));
    }
    return builder.Bytes();
}

} // namespace vrdn::flashimage::testing
