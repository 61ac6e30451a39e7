/*
 * File helpers that use fseeko/ftello for 64-bit positions, zero-filled allocations that return
 * null instead of throwing, and descriptor numbers read as hex with an error line on failure.
 * Failures come back as 0, false or null rather than exceptions.
 */
#include "VrdnKestrantSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "HexNumber.h"
#include "TestSeams.h"

namespace kestrant {

FilePtr OpenForRead(const char *path) { return FilePtr(path ? std::fopen(path, "rb") : nullptr); }

// As a side effect the file is left at its start. A failed seek or ftello returns 0, the same as
// an empty file.
uint64_t FileLength(std::FILE *file) {
    if (fseeko(file, 0, SEEK_END) != 0)
        return 0;
    const off_t end = ftello(file);
    if (fseeko(file, 0, SEEK_SET) != 0 || end < 0)
        return 0;
    return static_cast<uint64_t>(end);
}

void SeekOrReport(std::FILE *file, uint64_t position) {
    if (fseeko(file, static_cast<off_t>(position), SEEK_SET) != 0)
        std::fprintf(stderr, "fsetpos error: %s\n", std::strerror(errno));
}

uint64_t FilePosition(std::FILE *file) {
    const off_t position = ftello(file);
    // ftello reports failure as -1, which is mapped to 0.
    return position < 0 ? 0 : static_cast<uint64_t>(position);
}

bool ReadPieceAt(std::FILE *file, uint64_t &position, unsigned char *buffer, size_t size,
                 const ProtocolLog &log, int severity) {
    SeekOrReport(file, position);
    const size_t got = std::fread(buffer, 1, size, file);
    // The position is updated even after a short read, so the caller sees where the file now
    // stands.
    position = FilePosition(file);
    if (got == size)
        return true;
    // On a stream error both lines are logged; at end of file only the line with the counts
    // appears.
    if (std::ferror(file))
        log.Write(severity, __LINE__, "ERROR, fread failed.\n");
    log.Write(severity, __LINE__, "ERROR, fread failed. bytesRead(%d) != sector_size(%d)\n",
              static_cast<int>(got), static_cast<int>(size));
    return false;
}

bool ReadPieceQuietly(std::FILE *file, uint64_t &position, unsigned char *buffer, size_t size) {
    if (fseeko(file, static_cast<off_t>(position), SEEK_SET) != 0)
        return false;
    const size_t got = std::fread(buffer, 1, size, file);
    position = FilePosition(file);
    return got == size;
}

std::unique_ptr<unsigned char[]> AllocateBuffer(size_t bytes) {
    // The test seam is asked first, so tests can force a null result for any size.
    if (seams::AllocationFails(bytes))
        return nullptr;
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[bytes]);
    if (buffer)
        std::memset(buffer.get(), 0, bytes);
    return buffer;
}

// Parsing is done by ReadHexNumber. On failure the text is logged at error severity and value is
// left as ReadHexNumber left it.
bool DescriptorNumber(const char *text, uint64_t &value, const ProtocolLog &log) {
    if (ReadHexNumber(text, value))
        return true;
    log.Write(kSeverityError, __LINE__, kInvalidNumberLine, text);
    return false;
}

} // namespace kestrant
