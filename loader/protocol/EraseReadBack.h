#pragma once
// The flash loader's erase and read-back over a message session: whole erase
// units with FP_CleanReq and the partial units at either end overwritten with
// zeros; read-back with FP_StartUploadReq in chunks, into memory or appended
// to a file. Made for one operation; holds no state between them.

#include <cstdint>
#include <functional>

#include "ImageDownload.h"
#include "MessageSession.h"

namespace kestrant {

class EraseReadBack {
public:
    // eraseUnit and readBackChunk: 0 takes the defaults. zeros writes the
    // partial units.
    EraseReadBack(MessageSession &session, ImageDownload &zeros, uint32_t eraseUnit, uint32_t readBackChunk);

    // Bytes first to last, both included.
    int CleanRange(uint64_t first, uint64_t last);
    // Whole units first to last, with the phone's FP_CleanReq.
    int CleanUnits(uint64_t first, uint64_t last);
    // length bytes from address into buffer.
    int ReadBack(unsigned char *buffer, uint64_t address, uint32_t length);
    // length bytes from start appended to the file at path, a chunk held in
    // memory at a time; kBlankReadBack when every byte was 0x00 or 0xFF.
    // openFailed runs when the file cannot be opened.
    int ReadBackToFile(const char *path, uint64_t start, uint64_t length,
                       const std::function<void()> &openFailed);

private:
    MessageSession &session_;
    ImageDownload &zeros_;
    uint32_t eraseUnit_;
    uint32_t readBackChunk_;
};

} // namespace kestrant
