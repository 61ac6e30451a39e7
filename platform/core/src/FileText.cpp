#include "FileText.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vrdn::platform::detail {

namespace {
constexpr size_t kReadChunk = 16384;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
} // namespace

ReadStatus ReadFileBytes(const std::filesystem::path &file, std::string &out) {
    out.clear();
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Failed;
    char buffer[kReadChunk];
    ReadStatus status = ReadStatus::Ok;
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            status = ReadStatus::Failed;
            out.clear();
            break;
        }
    }
    ::close(fd);
    return status;
}

std::string_view SkipBom(std::string_view bytes) {
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom)
        bytes.remove_prefix(kUtf8Bom.size());
    return bytes;
}

} // namespace vrdn::platform::detail
