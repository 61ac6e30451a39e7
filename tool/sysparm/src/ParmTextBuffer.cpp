/*
 * Implements the bounded exchange buffer. LoadFrom and StoreTo copy all 5000 bytes from and to
 * host memory, so the host side must hold that many. Key and AfterKeys walk zero-terminated key
 * texts from the start. PutBytes and PutU16 write answers at given offsets, and AppendF builds
 * text from textLength_.
 */
#include "ParmTextBuffer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace vrdn::sysparm {

// Only the first byte is zeroed, so the text reads as empty while older bytes behind it stay.
void ParmTextBuffer::Clear() {
    bytes_[0] = 0;
    textLength_ = 0;
}

void ParmTextBuffer::LoadFrom(const void *hostBuffer) {
    std::memcpy(bytes_.data(), hostBuffer, kSize);
    textLength_ = 0;
}

void ParmTextBuffer::StoreTo(void *hostBuffer) const { std::memcpy(hostBuffer, bytes_.data(), kSize); }

// Example: bytes "ab\0cd\0" give 3 for one key and 6 for two.
std::size_t ParmTextBuffer::AfterKeys(std::size_t keyCount) const {
    std::size_t offset = 0;
    for (std::size_t k = 0; k < keyCount; ++k) {
        const auto *end =
            static_cast<const uint8_t *>(std::memchr(bytes_.data() + offset, 0, kSize - offset));
        if (end == nullptr) {
            return kSize;
        }
        offset = static_cast<std::size_t>(end - bytes_.data()) + 1;
        if (offset >= kSize) {
            return kSize;
        }
    }
    return offset;
}

const char *ParmTextBuffer::Key(std::size_t index) const {
    const std::size_t offset = AfterKeys(index);
    if (offset >= kSize || std::memchr(bytes_.data() + offset, 0, kSize - offset) == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<const char *>(bytes_.data() + offset);
}

bool ParmTextBuffer::PutBytes(std::size_t offset, std::span<const uint8_t> bytes) {
    // offset is checked first so that kSize - offset cannot wrap.
    if (offset > kSize || bytes.size() > kSize - offset) {
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
    return true;
}

bool ParmTextBuffer::PutU16(std::size_t offset, uint16_t value) {
    const std::array<uint8_t, 2> le = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    return PutBytes(offset, le);
}

bool ParmTextBuffer::AppendF(const char *format, ...) {
    char *at = reinterpret_cast<char *>(bytes_.data()) + textLength_;
    const std::size_t room = kSize - textLength_;
    va_list args;
    va_start(args, format);
    const int wanted = std::vsnprintf(at, room, format, args);
    va_end(args);
    if (wanted < 0) {
        *at = '\0';
        return false;
    }
    // Example: at length 4990 the room is 10, so a 15-character text writes 9 characters, the
    // length becomes 4999 and false is returned.
    const auto written = std::min(static_cast<std::size_t>(wanted), room - 1);
    textLength_ += written;
    return static_cast<std::size_t>(wanted) == written;
}

} // namespace vrdn::sysparm
