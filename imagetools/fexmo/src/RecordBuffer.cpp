#include "RecordBuffer.h"

#include "imagetools/FileIo.h"

#include <algorithm>

namespace vrdn::fexmo {

namespace {
constexpr std::uint8_t kErased = 0xFF;
constexpr const char *kEndOfFile = "End of file is reached.\n";
constexpr std::size_t kHeaderSize = flashimage::RecordHeader::kSize;
} // namespace

RecordBuffer::RecordBuffer(std::uint32_t dataLength)
    : dataLength_(dataLength), owned_(static_cast<std::size_t>(dataLength) + kHeaderSize, 0), raw_(owned_) {}

RecordBuffer::RecordBuffer(std::span<std::uint8_t> slot, std::uint32_t dataLength)
    : dataLength_(dataLength), raw_(slot.first(static_cast<std::size_t>(dataLength) + kHeaderSize)) {}

// Reading first and finding nothing is the same as finding the stream at its
// end before reading, without a byte of look-ahead that would keep the stream
// from reading straight into the record.
bool RecordBuffer::ReadWholeRecord(std::FILE *in, std::FILE *console) {
    bytesRead_ = imagetools::ReadSome(in, raw_.data(), raw_.size());
    if (bytesRead_ == 0) {
        std::fputs(kEndOfFile, console);
        return false;
    }
    // Words the file does not hold read as 0.
    std::fill(raw_.begin() + static_cast<std::ptrdiff_t>(bytesRead_), raw_.end(), 0);
    header_ = *flashimage::RecordHeader::Decode(raw_);
    return true;
}

bool RecordBuffer::ReadIntoRecord(std::FILE *in, std::uint32_t count, std::FILE *console) {
    count = std::min(count, dataLength_ - fill_);
    std::uint8_t *target = raw_.data() + kHeaderSize + fill_;
    const std::size_t got = count == 0 ? 0 : imagetools::ReadSome(in, target, count);
    bytesRead_ = got;
    if (got == 0 && (count > 0 || imagetools::AtEnd(in))) {
        std::fputs(kEndOfFile, console);
        return false;
    }
    std::fill(target + got, target + count, 0);
    fill_ += count;
    return true;
}

void RecordBuffer::Pad(std::uint32_t count) {
    count = std::min(count, dataLength_ - fill_);
    std::uint8_t *target = raw_.data() + kHeaderSize + fill_;
    std::fill(target, target + count, kErased);
    fill_ += count;
}

void RecordBuffer::SetHeader(std::uint32_t address, std::uint32_t length, std::uint32_t property) {
    header_ = flashimage::RecordHeader{address, length, property};
    header_.EncodeTo(std::span<std::uint8_t, kHeaderSize>(raw_.data(), kHeaderSize));
}

} // namespace vrdn::fexmo
