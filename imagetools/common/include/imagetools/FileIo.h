#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "vrdn/platform/file.h"

namespace vrdn::imagetools {

// Buffer size of the block copies.
inline constexpr std::size_t kCopyBlockSize = 1024 * 1024;

// Reads up to `size` bytes; fewer only at the end of the stream or on an
// error (ferror tells which).
std::size_t ReadSome(std::FILE *in, void *data, std::size_t size);

// Writes every byte or returns false.
bool WriteAll(std::FILE *out, const void *data, std::size_t size);

// Writes `count` zero bytes from a static block.
bool WriteZeros(std::FILE *out, std::uint64_t count);

// True when no further byte can be read (peeks one byte, puts it back). Unlike
// the stream's end flag it is already true right behind the last byte.
bool AtEnd(std::FILE *in);

// True when both names reach the same file (links included); false when
// either does not exist.
using platform::SameFile;

// Size from the file system; nothing when it cannot be had.
std::optional<std::uint64_t> FileSize(const std::filesystem::path &path);

} // namespace vrdn::imagetools
