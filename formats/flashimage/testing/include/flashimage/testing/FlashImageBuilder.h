#pragma once
#include "flashimage/Signature.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vrdn::flashimage::testing {

// Builds the bytes of a flash image file, well-formed or not: any signature
// text, any header words, records with any header words and any number of
// data bytes on disk, and a cut at any byte.
class FlashImageBuilder {
public:
    // `signature` is written as given (normally 7 bytes; fewer or more make
    // malformed files).
    explicit FlashImageBuilder(std::string_view signature);
    explicit FlashImageBuilder(FileKind kind);

    FlashImageBuilder &Words(std::uint32_t word1, std::uint32_t word2);

    // A record: its three header words, then `data` cut to, or filled with
    // 0xFF up to, `dataSize` bytes.
    FlashImageBuilder &Record(std::uint32_t address, std::uint32_t length, std::uint32_t property,
                              std::string_view data, std::size_t dataSize);
    // A record whose data is exactly `data`.
    FlashImageBuilder &Record(std::uint32_t address, std::uint32_t length, std::uint32_t property,
                              std::string_view data);
    // The WinMobile end record (address 0, length 0, checksum 0) and `dataSize` zero bytes.
    FlashImageBuilder &EndRecord(std::size_t dataSize);
    // Bytes appended as they are.
    FlashImageBuilder &Append(std::string_view bytes);

    std::string Bytes() const;
    // The first `cut` bytes (all of them when the file is shorter).
    std::string Bytes(std::size_t cut) const;

private:
    std::string signature_;
    std::uint32_t word1_ = 0;
    std::uint32_t word2_ = 0;
    std::string body_;
};

// A NUCLEUS file whose records are shorter than a block, laid out back to back
// as their length words say: `nucleusCount` records of `dataLength` bytes at
// consecutive addresses from 0, then `winMobileCount` WinMobile records of
// `winMobileLength` bytes. Readers that step by the first record's length read
// it whole; readers that step by the geometry's record length do not.
std::string ShortRecordNucleusFile(std::uint32_t nucleusCount, std::uint32_t dataLength,
                                   std::uint32_t winMobileCount = 0, std::uint32_t winMobileLength = 0);

} // namespace vrdn::flashimage::testing
