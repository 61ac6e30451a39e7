#pragma once
// What the loaders share inside the library: image files held by RAII with
// 64-bit positions, transfer buffers that report a failed allocation instead
// of throwing.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "ByteSum.h"
#include "ProtocolLog.h"
#include "vrdn/platform/file.h"

namespace kestrant {

using vrdn::platform::FilePtr;

// Opens for binary reading; null on failure.
FilePtr OpenForRead(const char *path);
// The file's length by moving to its end and back to its start; 0 when
// either move fails.
uint64_t FileLength(std::FILE *file);
// Positions the file; a failure is reported on stderr as "fsetpos error" with
// the system's text, and reading goes on from wherever the file stands.
void SeekOrReport(std::FILE *file, uint64_t position);
// The file's position, 0 when it cannot be told.
uint64_t FilePosition(std::FILE *file);

// A piece of an image file: size bytes from position on, position then moved
// to where the file stands. A failed move is reported as SeekOrReport does; a
// short read is logged ("ERROR, fread failed.") at severity.
bool ReadPieceAt(std::FILE *file, uint64_t &position, unsigned char *buffer, size_t size,
                 const ProtocolLog &log, int severity);
// The same without a word: a failed move or a short read just fails.
bool ReadPieceQuietly(std::FILE *file, uint64_t &position, unsigned char *buffer, size_t size);

// A zeroed buffer, or null when memory ran out (or the test hook said so).
std::unique_ptr<unsigned char[]> AllocateBuffer(size_t bytes);

// A descriptor's address or size: false, with an ERROR line, for a text that
// names no number, so nothing goes to the phone for it.
bool DescriptorNumber(const char *text, uint64_t &value, const ProtocolLog &log);

} // namespace kestrant
