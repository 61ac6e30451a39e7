#include "phonesim/FlashLoaderFrameReader.h"

#include <algorithm>
#include <cstdio>

namespace vrdn::phonesim {

namespace {
constexpr size_t kCommandSize = 4;
constexpr size_t kHeaderSize = 8;

uint32_t Word(const uint8_t *bytes) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}
} // namespace

FlashLoaderFrameReader::FlashLoaderFrameReader(FlashLoaderIdTable table) : table_(std::move(table)) {}

void FlashLoaderFrameReader::Reset() {
    bytes_.clear();
    wanted_ = kCommandSize;
    status_ = Status::NeedMore;
    frame_ = {};
    error_.clear();
}

size_t FlashLoaderFrameReader::Take(const uint8_t *data, size_t size) {
    size_t used = 0;
    while (status_ == Status::NeedMore && used < size) {
        const size_t piece = std::min(wanted_ - bytes_.size(), size - used);
        bytes_.insert(bytes_.end(), data + used, data + used + piece);
        used += piece;
        if (bytes_.size() == wanted_)
            Decide();
    }
    return used;
}

void FlashLoaderFrameReader::Decide() {
    char text[128];
    if (bytes_.size() == kCommandSize) {
        if (table_.IsCommand(bytes_[0]) && bytes_[1] == 0) {
            if (bytes_[2] != 0 || bytes_[3] != 0) {
                std::snprintf(text, sizeof text, "command 0x%02X followed by %02X %02X, not zeros", bytes_[0],
                              bytes_[2], bytes_[3]);
                error_ = text;
                status_ = Status::Error;
                return;
            }
            frame_ = {};
            frame_.command = true;
            frame_.id = bytes_[0];
            status_ = Status::Frame;
            return;
        }
        wanted_ = kHeaderSize;
        return;
    }
    if (bytes_.size() == kHeaderSize) {
        frame_ = {};
        frame_.id = static_cast<uint16_t>(bytes_[0] | bytes_[1] << 8);
        frame_.tag = static_cast<uint16_t>(bytes_[2] | bytes_[3] << 8);
        frame_.flags = bytes_[4];
        if (bytes_[5] != 0 || bytes_[6] != 0 || bytes_[7] != 0) {
            std::snprintf(text, sizeof text, "message 0x%04X: bytes 5 to 7 are %02X %02X %02X, not zeros",
                          frame_.id, bytes_[5], bytes_[6], bytes_[7]);
            error_ = text;
            status_ = Status::Error;
            return;
        }
        if (frame_.tag > kLargestTag) {
            std::snprintf(text, sizeof text, "message 0x%04X: tag 0x%04X above 0x7FFF", frame_.id,
                          frame_.tag);
            error_ = text;
            status_ = Status::Error;
            return;
        }
        auto count = table_.ParamCount(frame_.id, frame_.flags);
        if (!count) {
            std::snprintf(text, sizeof text,
                          "unknown message 0x%04X with flags %u (bytes %02X %02X %02X %02X)", frame_.id,
                          frame_.flags, bytes_[0], bytes_[1], bytes_[2], bytes_[3]);
            error_ = text;
            status_ = Status::Error;
            return;
        }
        if (*count == 0) {
            status_ = Status::Frame;
            return;
        }
        wanted_ = kHeaderSize + 4 * *count;
        return;
    }
    for (size_t at = kHeaderSize; at < bytes_.size(); at += 4)
        frame_.params.push_back(Word(&bytes_[at]));
    status_ = Status::Frame;
}

} // namespace vrdn::phonesim
