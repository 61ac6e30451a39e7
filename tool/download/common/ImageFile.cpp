/*
 * File helpers for image transfers: reading a fixed-size sector, finding a stream's length, and
 * closing an output file.
 */
#include "sorvind/ImageFile.h"

#include <cstring>
#include <sys/types.h>

#include "sorvind_result.h"

namespace sorvind {

bool GetSector(FILE *file, void *buffer, uint32_t count) {
    auto *bytes = static_cast<uint8_t *>(buffer);
    // A null file counts as zero bytes read, so the whole buffer is zeroed and the call fails.
    const size_t got = file != nullptr ? std::fread(bytes, 1, count, file) : 0;
    if (got == count) {
        return true;
    }
    // Zero-fills the unread tail so the full count of bytes is always defined, even on a short
    // read.
    std::memset(bytes + got, 0, count - got);
    std::printf("\nERROR, fread failed(i = %d).", static_cast<int>(got));
    return false;
}

uint64_t GetStreamLength(FILE *file) {
    if (file == nullptr) {
        return 0;
    }
    // The current position is saved and restored. Any seek or tell failure returns 0, which looks
    // the same as an empty stream.
    const off_t position = ftello(file);
    if (position < 0 || fseeko(file, 0, SEEK_END) != 0) {
        return 0;
    }
    const off_t length = ftello(file);
    if (fseeko(file, position, SEEK_SET) != 0 || length < 0) {
        return 0;
    }
    return static_cast<uint64_t>(length);
}

int CloseOutputFile(FILE *file, int result) {
    if (file == nullptr) {
        return result;
    }
    // Both flush and close always run, so the file is closed even when the flush fails.
    const bool flushed = std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    // A write error replaces only an OK result, and an earlier failure code is kept.
    return result == TOOL_RESULT_OK && !(flushed && closed) ? TOOL_RESULT_FILE_WRITE_ERROR : result;
}

} // namespace sorvind
