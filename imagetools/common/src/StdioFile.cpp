/*
 * Owns one FILE pointer and, after UseBuffer, the buffer that stream uses; moves hand both over
 * and leave the source empty, and an empty object closes nothing.
 */
#include "imagetools/StdioFile.h"

#include <utility>

#include "vrdn/platform/file.h"

namespace vrdn::imagetools {

StdioFile::~StdioFile() {
    if (file_) {
        std::fclose(file_);
    }
}

StdioFile::StdioFile(StdioFile &&other) noexcept
    : buffer_(std::move(other.buffer_)), file_(std::exchange(other.file_, nullptr)) {}

StdioFile &StdioFile::operator=(StdioFile &&other) noexcept {
    if (this != &other) {
        // The old stream is closed before its buffer is replaced, since an open stream may still
        // use the buffer it was given.
        if (file_) {
            std::fclose(file_);
        }
        file_ = std::exchange(other.file_, nullptr);
        buffer_ = std::move(other.buffer_);
    }
    return *this;
}

StdioFile StdioFile::Open(const std::string &path, const char *mode) {
    return StdioFile(std::fopen(path.c_str(), mode));
}

StdioFile StdioFile::OpenInput(const std::string &path, const char *mode, bool *notRegular) {
    return StdioFile(platform::OpenRegularFile(path, mode, notRegular));
}

StdioFile StdioFile::CreateOutput(const std::string &path, const char *mode, AtLink atLink) {
    return StdioFile(platform::CreateRegularFile(path, mode, atLink));
}

void StdioFile::UseBuffer(std::size_t size) {
    if (!file_) {
        return;
    }
    // make_unique_for_overwrite leaves the bytes uninitialised; the stream fills them before it
    // reads them.
    buffer_ = std::make_unique_for_overwrite<char[]>(size);
    std::setvbuf(file_, buffer_.get(), _IOFBF, size);
}

bool StdioFile::Close() {
    if (!file_) {
        return true;
    }
    // The error flag is read before fclose because a closed stream can no longer be asked; a write
    // that failed earlier and a flush that fails now both give false.
    const bool earlierError = std::ferror(file_) != 0;
    const bool closed = std::fclose(std::exchange(file_, nullptr)) == 0;
    return closed && !earlierError;
}

} // namespace vrdn::imagetools
