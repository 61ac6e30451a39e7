/*
 * Small stdio helpers shared by the image tools: loops that read or write whole blocks, zero
 * filling from one static block, an end test that peeks, and a size lookup that does not throw.
 */
#include "imagetools/FileIo.h"

#include <algorithm>
#include <array>
#include <system_error>

namespace vrdn::imagetools {

namespace {
constexpr std::size_t kZeroBlockSize = 64 * 1024;
constexpr std::array<std::uint8_t, kZeroBlockSize> kZeroBlock{};
} // namespace

std::size_t ReadSome(std::FILE *in, void *data, std::size_t size) {
    auto *bytes = static_cast<std::uint8_t *>(data);
    std::size_t done = 0;
    // fread may return fewer bytes than asked before the end, so the loop goes on until the size
    // is reached or a call returns nothing.
    while (done < size) {
        const std::size_t got = std::fread(bytes + done, 1, size - done, in);
        if (got == 0) {
            break;
        }
        done += got;
    }
    return done;
}

bool WriteAll(std::FILE *out, const void *data, std::size_t size) {
    // With size 0 fwrite is not called at all, so data may then be null.
    return size == 0 || std::fwrite(data, 1, size, out) == size;
}

bool WriteZeros(std::FILE *out, std::uint64_t count) {
    while (count > 0) {
        // 200000 zeros go out as three chunks of 65536 bytes and one of 3392.
        const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(count, kZeroBlock.size()));
        if (!WriteAll(out, kZeroBlock.data(), chunk)) {
            return false;
        }
        count -= chunk;
    }
    return true;
}

bool AtEnd(std::FILE *in) {
    const int c = std::getc(in);
    if (c == EOF) {
        return true;
    }
    std::ungetc(c, in);
    return false;
}

std::optional<std::uint64_t> FileSize(const std::filesystem::path &path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(size);
}

} // namespace vrdn::imagetools
