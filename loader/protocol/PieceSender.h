#pragma once
// Data goes to the phone in pieces of a protocol's size, with a progress
// report after each piece that was written.

#include <cstdint>
#include <functional>

#include "Link.h"
#include "ProtocolCallbacks.h"

namespace kestrant {

class PieceSender {
public:
    // Called with each piece once it is written, before its progress report.
    using PieceWritten = std::function<void(const uint8_t *piece, uint32_t length)>;

    PieceSender(Link &link, const ProtocolCallbacks &callbacks, uint32_t pieceSize)
        : link_(link), callbacks_(callbacks), pieceSize_(pieceSize) {}

    // kOk, or the result of the first failing write. report false sends
    // without progress reports.
    int Send(const uint8_t *data, uint64_t length, bool report = true,
             const PieceWritten &written = {}) const;

private:
    Link &link_;
    const ProtocolCallbacks &callbacks_;
    uint32_t pieceSize_;
};

} // namespace kestrant
