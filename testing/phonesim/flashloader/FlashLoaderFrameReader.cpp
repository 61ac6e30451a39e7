/*
 * Assembles flash-loader frames from a byte stream in stages: it collects a command-sized prefix,
 * asks the id table whether that is a whole command, and otherwise raises its target to a message
 * header and then to the header plus the table's parameter count. Take stops at the end of one
 * frame or at the first error, so the caller must check State, take the frame or the error, and
 * Reset before feeding the remaining bytes.
 */
#include "phonesim/FlashLoaderFrameReader.h"

#include <algorithm>
#include <cstdio>

#include "vrdn/formats/FlashLoaderFrame.h"

namespace vrdn::phonesim {

namespace {
// Sizes come from the shared format definitions, so the reader splits frames exactly where the
// encoder builds them.
constexpr size_t kCommandSize = formats::FlashLoaderCommand::kSize;
constexpr size_t kHeaderSize = formats::FlashLoaderMessage::kHeaderSize;
constexpr size_t kParamSize = formats::FlashLoaderMessage::kParamSize;
} // namespace

FlashLoaderFrameReader::FlashLoaderFrameReader(FlashLoaderIdTable table) : table_(std::move(table)) {}

void FlashLoaderFrameReader::Reset() {
    bytes_.clear();
    // Every frame begins with at least a command-sized prefix, so reading always starts with that
    // target.
    wanted_ = kCommandSize;
    status_ = Status::NeedMore;
    frame_ = {};
    error_.clear();
}

size_t FlashLoaderFrameReader::Take(const uint8_t *data, size_t size) {
    size_t used = 0;
    while (status_ == Status::NeedMore && used < size) {
        // A piece never exceeds what the current target still needs, so bytes past a frame stay
        // with the caller, and the returned count tells it where the next frame starts.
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
        // A command is a known command byte followed by a zero byte; any other prefix is kept and
        // read on as the start of a message header, so no bytes are lost.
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
        const formats::FlashLoaderMessage header = *formats::FlashLoaderMessage::Decode(bytes_);
        frame_ = {};
        frame_.id = header.id;
        frame_.tag = header.tag;
        frame_.flags = header.flags;
        // The three reserved header bytes must all be zero.
        if (header.reserved != decltype(header.reserved){}) {
            std::snprintf(text, sizeof text, "message 0x%04X: bytes 5 to 7 are %02X %02X %02X, not zeros",
                          frame_.id, header.reserved[0], header.reserved[1], header.reserved[2]);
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
        // No entry for this id, neither with these flags nor with any flags, makes the frame
        // unknown.
        if (!count) {
            std::snprintf(text, sizeof text,
                          "unknown message 0x%04X with flags %u (bytes %02X %02X %02X %02X)", frame_.id,
                          frame_.flags, bytes_[0], bytes_[1], bytes_[2], bytes_[3]);
            error_ = text;
            status_ = Status::Error;
            return;
        }
        // Messages with no parameters, such as acknowledgements, are complete once the header is
        // read.
        if (*count == 0) {
            status_ = Status::Frame;
            return;
        }
        // E.g. three parameters make the target the header size plus three parameter sizes, and
        // reading goes on to that length.
        wanted_ = kHeaderSize + kParamSize * *count;
        return;
    }
    // This point is reached only when the buffer holds header plus parameters, so decoding the
    // whole buffer yields the parameter words.
    const formats::FlashLoaderMessage message = *formats::FlashLoaderMessage::Decode(bytes_);
    frame_.params.assign(message.params.begin(), message.params.begin() + message.paramCount);
    status_ = Status::Frame;
}

} // namespace vrdn::phonesim
