/*
 * A SectorSource over an image file. Prepare allocates one buffer for the largest sector, and this
 * must happen before Next or ReadAhead use it. Next hands out each sector from that buffer and
 * reads it at that point, unless ReadAhead already read one of the same size from the same
 * position. left_ counts down the bytes of the transfer.
 */
#include "FileSectors.h"

#include <algorithm>

#include "FlashLoaderCodes.h"
#include "VrdnKestrantSupport.h"

namespace kestrant {

FileSectors::FileSectors(std::FILE *file, uint64_t start, uint64_t transfer, uint32_t largestSector,
                         const ProtocolLog &log)
    : file_(file), position_(start), left_(transfer), largestSector_(largestSector), log_(log) {}

int FileSectors::Prepare() {
    buffer_ = AllocateBuffer(largestSector_);
    return buffer_ ? flashloader::kOk : flashloader::kNoMemory;
}

int FileSectors::Next(uint32_t size, const unsigned char *&data, uint32_t &length, bool &progress) {
    // A read-ahead is used at most once, and only for the same size at the current position;
    // otherwise the sector is read again with failures logged.
    const bool ready = aheadSize_ == size && aheadFrom_ == position_;
    aheadSize_ = 0;
    if (ready) {
        position_ = aheadTo_;
    } else if (!ReadAt(position_, buffer_.get(), size, true)) {
        PROTOCOL_LOG(log_, kSeverityError, "GetSector failed.");
        return flashloader::kTransferFailed;
    }
    PROTOCOL_LOG(log_, kSeverityVerbose, "%s", "Updater: sending the image data");
    data = buffer_.get();
    length = size;
    progress = true;
    // Clamped at zero, so left_ 0x300 and size 0x1000 leave 0.
    left_ -= std::min<uint64_t>(left_, size);
    return flashloader::kOk;
}

void FileSectors::ReadAhead(uint32_t size) {
    // Quietly: past the end, or when the phone asks for another size, Next
    // reads (and reports) as usual.
    aheadSize_ = 0;
    // Clamped to what is left: with 0x300 left, a 0x1000 read-ahead takes 0x300, the size the
    // phone asks for last. The read overwrites the buffer Next handed out, and position_ stays put
    // until Next takes the sector.
    size = static_cast<uint32_t>(std::min<uint64_t>(size, left_));
    if (size == 0)
        return;
    uint64_t position = position_;
    if (ReadAt(position, buffer_.get(), size, false)) {
        aheadSize_ = size;
        aheadFrom_ = position_;
        aheadTo_ = position;
    }
}

bool FileSectors::ReadAt(uint64_t &position, unsigned char *buffer, uint32_t size, bool report) {
    return report ? ReadPieceAt(file_, position, buffer, size, log_, kSeverityError)
                  : ReadPieceQuietly(file_, position, buffer, size);
}

} // namespace kestrant
