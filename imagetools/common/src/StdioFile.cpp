#include "imagetools/StdioFile.h"

#include <utility>

namespace vrdn::imagetools {

StdioFile::~StdioFile() {
    if (file_) {
        std::fclose(file_);
    }
}

StdioFile::StdioFile(StdioFile &&other) noexcept : file_(std::exchange(other.file_, nullptr)) {}

StdioFile &StdioFile::operator=(StdioFile &&other) noexcept {
    if (this != &other) {
        if (file_) {
            std::fclose(file_);
        }
        file_ = std::exchange(other.file_, nullptr);
    }
    return *this;
}

StdioFile StdioFile::Open(const std::string &path, const char *mode) {
    return StdioFile(std::fopen(path.c_str(), mode));
}

bool StdioFile::Close() {
    if (!file_) {
        return true;
    }
    const bool earlierError = std::ferror(file_) != 0;
    const bool closed = std::fclose(std::exchange(file_, nullptr)) == 0;
    return closed && !earlierError;
}

} // namespace vrdn::imagetools
