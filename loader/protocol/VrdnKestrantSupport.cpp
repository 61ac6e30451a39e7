#include "VrdnKestrantSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "TestSeams.h"

namespace kestrant {

FilePtr OpenForRead(const char *path) { return FilePtr(path ? std::fopen(path, "rb") : nullptr); }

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
    return position < 0 ? 0 : static_cast<uint64_t>(position);
}

std::unique_ptr<unsigned char[]> AllocateBuffer(size_t bytes) {
    if (seams::AllocationFails(bytes))
        return nullptr;
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[bytes]);
    if (buffer)
        std::memset(buffer.get(), 0, bytes);
    return buffer;
}

uint64_t ParseHex(const char *text) { return text ? std::strtoull(text, nullptr, 16) : 0; }

} // namespace kestrant
