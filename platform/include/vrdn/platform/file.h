#pragma once
// Whole-buffer writes, atomic file replacement, opens that never block or
// follow a planted link, and 64-bit file reads, shared by every library that
// keeps files of its own.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "vrdn/platform/export.h"

namespace vrdn::platform {

// Owns a stdio stream and closes it when the owner goes. The close's result
// is dropped, so this is for streams read from; a stream written to is
// flushed and closed by hand, with both results checked.
struct FileCloser {
    void operator()(std::FILE *file) const noexcept { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// True when both names reach the same file (same device and inode: other
// spellings, symbolic and hard links included); false when either does not
// exist. Outputs are kept off their inputs with it.
VRDN_PLATFORM_API bool SameFile(const std::filesystem::path &a, const std::filesystem::path &b);

// Opens an existing file as a stream (mode "r", "rb", "rb+", ...) without
// blocking and only when it is a regular file: a FIFO or a device named in
// a list or a script must never hang a tool, nor a folder pass for an empty
// file. Otherwise null, errno EISDIR for a folder and EINVAL for anything
// else, and `*notRegular` (when given) true.
VRDN_PLATFORM_API std::FILE *OpenRegularFile(const std::string &path, const char *mode,
                                             bool *notRegular = nullptr);

// What CreateRegularFile does with a symbolic link at the name.
enum class AtLink { Refuse, Replace };

// Creates or empties a regular file for writing ("w" or "wb") without
// following a link at the name and without blocking: a link planted there
// must not lead the write outside the folder, nor a FIFO hang the tool. A
// link is refused (errno ELOOP) or, with AtLink::Replace, removed and a new
// file made in its place; anything else that is not a regular file is
// refused (errno EISDIR for a folder, EINVAL otherwise). A new file gets
// newFileMode narrowed by the umask.
VRDN_PLATFORM_API std::FILE *CreateRegularFile(const std::string &path, const char *mode,
                                               AtLink atLink = AtLink::Refuse, mode_t newFileMode = 0666);

// Writes every byte, resuming after signals and partial writes. False on an
// error (errno tells which) or when the descriptor takes no more bytes.
VRDN_PLATFORM_API bool WriteAll(int fd, const void *data, size_t size);
inline bool WriteAll(int fd, std::string_view bytes) { return WriteAll(fd, bytes.data(), bytes.size()); }

// Writes bytes to a temporary file in target's folder, syncs it and renames
// it over target, so readers see the old or the new file only. On failure
// the temporary file is removed and target stays as it was.
// This form keeps target's permission bits; a new file gets 0666 narrowed by
// the process umask.
VRDN_PLATFORM_API bool ReplaceFile(const std::filesystem::path &target, std::string_view bytes);
// This form gives the new file exactly mode.
VRDN_PLATFORM_API bool ReplaceFile(const std::filesystem::path &target, std::string_view bytes, mode_t mode);

enum class FileReadStatus {
    Ok,
    Missing,  // no such file, or a part of the path is no folder
    TooLarge, // longer than the caller's bound; nothing is returned
    Failed,
};

// Reads the whole file into out (cleared first, left empty unless Ok).
VRDN_PLATFORM_API FileReadStatus ReadWholeFile(const std::filesystem::path &file, std::string &out,
                                               uint64_t maxSize);
// Reads at most length bytes from offset into out (cleared first); fewer
// when the file ends sooner, none when offset is at or past the end.
VRDN_PLATFORM_API FileReadStatus ReadFileRange(const std::filesystem::path &file, uint64_t offset,
                                               size_t length, std::string &out);
// Reads at most size bytes at offset from an open descriptor without moving
// its file position, resuming after signals and short reads. Returns the
// count read (less than size only at the end of the file), or -1 on error.
VRDN_PLATFORM_API int64_t ReadAt(int fd, uint64_t offset, void *buffer, size_t size);

} // namespace vrdn::platform
