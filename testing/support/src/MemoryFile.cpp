/*
 * Wraps an anonymous memfd as a scratch file. Fill writes a whole string and rewinds. Text reads
 * the whole content back by offset from zero until a read returns zero or less. The descriptor
 * closes with the object.
 */
#include "MemoryFile.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>

#include "vrdn/platform/file.h"

namespace vrdn::testing {

MemoryFile::MemoryFile(const char *name) : fd_(memfd_create(name, MFD_CLOEXEC)) {
    if (fd_ < 0)
        throw std::runtime_error(std::string("memfd_create failed: ") + std::strerror(errno));
}

MemoryFile::~MemoryFile() { close(fd_); }

void MemoryFile::Fill(const std::string &bytes) const {
    if (!vrdn::platform::WriteAll(fd_, bytes))
        throw std::runtime_error("cannot fill a memory file");
    // The rewind is needed because a child that gets this descriptor as stdin shares its offset,
    // and would otherwise start reading at the end of what was just written.
    lseek(fd_, 0, SEEK_SET);
}

std::string MemoryFile::Text() const {
    std::string text;
    char buffer[4096];
    for (uint64_t at = 0;;) {
        const int64_t n = vrdn::platform::ReadAt(fd_, at, buffer, sizeof buffer);
        if (n <= 0)
            return text;
        text.append(buffer, static_cast<size_t>(n));
        at += static_cast<uint64_t>(n);
    }
}

} // namespace vrdn::testing
