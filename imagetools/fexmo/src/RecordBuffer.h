#pragma once
#include "flashimage/RecordHeader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

namespace vrdn::fexmo {

// One record of a flash image file in memory: the 12-byte header followed by
// the data, with a fill count of the data bytes placed so far. It owns its
// bytes, or works in a slot of an output block (the record is then built
// where it is written from).
class RecordBuffer {
public:
    explicit RecordBuffer(std::uint32_t dataLength);
    // `slot` holds 12 + dataLength bytes and outlives the record.
    RecordBuffer(std::span<std::uint8_t> slot, std::uint32_t dataLength);
    RecordBuffer(const RecordBuffer &) = delete;
    RecordBuffer &operator=(const RecordBuffer &) = delete;

    std::uint32_t DataLength() const { return dataLength_; }
    std::size_t TotalSize() const { return raw_.size(); }
    std::uint32_t Fill() const { return fill_; }
    bool IsFull() const { return fill_ >= dataLength_; }
    const flashimage::RecordHeader &Header() const { return header_; }
    std::span<const std::uint8_t> Raw() const { return raw_; }
    std::span<const std::uint8_t> Data() const { return Raw().subspan(flashimage::RecordHeader::kSize); }

    // Reads one whole record (header and data). At the end of the stream it
    // reports "End of file is reached." on `console` and gives false; a record
    // cut short still gives true, its missing bytes read as 0 (BytesRead tells
    // how many were there).
    bool ReadWholeRecord(std::FILE *in, std::FILE *console);
    std::size_t BytesRead() const { return bytesRead_; }

    // Reads `count` bytes behind the fill count and adds `count` to it; the
    // same end-of-stream rule as above. BytesRead tells how many came.
    bool ReadIntoRecord(std::FILE *in, std::uint32_t count, std::FILE *console);

    // Places `count` bytes of 0xFF (erased flash) behind the fill count.
    void Pad(std::uint32_t count);

    void SetHeader(std::uint32_t address, std::uint32_t length, std::uint32_t property);

private:
    std::uint32_t dataLength_;
    std::vector<std::uint8_t> owned_;
    std::span<std::uint8_t> raw_;
    flashimage::RecordHeader header_;
    std::uint32_t fill_ = 0;
    std::size_t bytesRead_ = 0;
};

} // namespace vrdn::fexmo
