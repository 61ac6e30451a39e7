/*
 * Reads gpt.bin through the formats library's table reader. It opens the file once, checks that it
 * is a regular file, and passes a reader that fetches byte ranges with pread. The file length is
 * kept only after the table checks out.
 */
#include "GptFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrant {

namespace {

class FileDescriptor {
public:
    // O_CLOEXEC closes the descriptor in any program this process starts.
    explicit FileDescriptor(const std::string &path) : m_Fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~FileDescriptor() {
        if (m_Fd >= 0) {
            ::close(m_Fd);
        }
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int Get() const { return m_Fd; }

private:
    int m_Fd;
};

// Fills all of out from offset on.
bool ReadAt(int fd, uint64_t offset, std::span<uint8_t> out) {
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n =
            ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        // A read of 0 bytes, meaning the end of the file, fails the read instead of looping
        // forever.
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool GptFile::Read(const std::string &path) {
    m_FileLength = 0;
    FileDescriptor file(path);
    struct stat info {};
    // Checking the type with fstat on the open descriptor means the file checked is the same file
    // that is read.
    if (file.Get() < 0 || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        m_Table = {};
        return false;
    }
    const uint64_t length = static_cast<uint64_t>(info.st_size);
    const int fd = file.Get();
    if (m_Table.Read(length, [fd](uint64_t offset, std::span<uint8_t> out) {
            return ReadAt(fd, offset, out);
        }) != vrdn::formats::GptCheck::Ok) {
        return false;
    }
    // m_FileLength stays 0 after any failure and is set only once the table reader returns Ok.
    m_FileLength = length;
    return true;
}

} // namespace kestrant
