/*
 * Writes a buffer to the link in pieces of at most pieceSize_ bytes, stopping at the first failed
 * write.
 */
#include "PieceSender.h"

#include <algorithm>

namespace kestrant {

int PieceSender::Send(const uint8_t *data, uint64_t length, bool report, const PieceWritten &written) const {
    for (uint64_t sent = 0; sent < length;) {
        // The last piece is the remainder: 10 bytes with pieceSize_ 4 go out as 4, 4 and 2.
        const uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(pieceSize_, length - sent));
        const int result = link_.WriteAll(data + sent, piece);
        if (result != Link::kOk)
            return result;
        if (written)
            written(data + sent, piece);
        sent += piece;
        if (report)
            callbacks_.Progress(piece);
    }
    return Link::kOk;
}

} // namespace kestrant
