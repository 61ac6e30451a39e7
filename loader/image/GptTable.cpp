/*
 * Reads and checks gpt.bin. The first 1024 bytes are read; the header at 512 must have the
 * signature, a size in range and a correct CRC. The announced entries are then read from 1024 and
 * checked against the entry CRC. Each 128-byte entry becomes a name and its first and last LBA.
 * Entries and FileLength are reset at the start and set only on success.
 */
#include "GptTable.h"

#include <array>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrant {

namespace {

constexpr char kSignature[] = "EFI PART";
constexpr size_t kSignatureSize = 8;
constexpr size_t kHeaderSizeAt = 12;
constexpr size_t kHeaderCrcAt = 16;
constexpr size_t kEntryCountAt = 80;
constexpr size_t kEntryCrcAt = 88;
constexpr size_t kFirstLbaAt = 32;
constexpr size_t kLastLbaAt = 40;
constexpr size_t kNameAt = 56;
constexpr size_t kNameUnits = 36;
constexpr uint32_t kPolynomial = 0xEDB88320u;

// Builds the 256-entry table of the reflected CRC-32 at compile time, one shift-and-xor step per
// bit of each byte value.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) {
            c = (c & 1u) ? (kPolynomial ^ (c >> 1)) : (c >> 1);
        }
        table[n] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

uint32_t Le32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint64_t Le64(const uint8_t *p) {
    return static_cast<uint64_t>(Le32(p)) | static_cast<uint64_t>(Le32(p + 4)) << 32;
}

// Reads exactly size bytes at offset.
bool ReadAt(int fd, uint64_t offset, uint8_t *out, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

class FileDescriptor {
public:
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

GptEntry ParseEntry(const uint8_t *entry) {
    GptEntry result;
    result.firstLba = Le64(entry + kFirstLbaAt);
    result.lastLba = Le64(entry + kLastLbaAt);
    // The name stops at 36 units or 31 characters, whichever comes first.
    for (size_t unit = 0; unit < kNameUnits && result.name.size() < GptTable::kMaxNameLength; ++unit) {
        // Only the low byte is kept, so a zero low byte ends the text as a zero unit does.
        const uint8_t low = entry[kNameAt + 2 * unit];
        if (low == 0) {
            break;
        }
        result.name.push_back(static_cast<char>(low));
    }
    return result;
}

} // namespace

uint32_t GptTable::Crc32(const uint8_t *data, size_t size, uint32_t crc) {
    // The inversion before and after lets crc continue an earlier run: Crc32(b, n, Crc32(a, m))
    // equals the CRC of a followed by b.
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc = kCrcTable[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    }
    return ~crc;
}

bool GptTable::Read(const std::string &path) {
    m_Entries.clear();
    m_FileLength = 0;
    FileDescriptor file(path);
    struct stat info {};
    if (file.Get() < 0 || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    const uint64_t length = static_cast<uint64_t>(info.st_size);
    // A file shorter than 1024 bytes cannot hold the header, so it is refused.
    if (length < kEntriesOffset) {
        return false;
    }
    std::array<uint8_t, kEntriesOffset> head{};
    if (!ReadAt(file.Get(), 0, head.data(), head.size())) {
        return false;
    }
    // head holds 1024 bytes and headerSize is at most 512. The header at 512 therefore ends by
    // 1024, and the CRC never reads past head.
    uint8_t *header = head.data() + kHeaderOffset;
    if (std::memcmp(header, kSignature, kSignatureSize) != 0) {
        return false;
    }
    const uint32_t headerSize = Le32(header + kHeaderSizeAt);
    if (headerSize < kMinHeaderSize || headerSize > kMaxHeaderSize || kHeaderOffset + headerSize > length) {
        return false;
    }
    const uint32_t headerCrc = Le32(header + kHeaderCrcAt);
    // A GPT header's CRC is computed with its own CRC field set to zero, so the field is cleared
    // in the copy before the check.
    std::memset(header + kHeaderCrcAt, 0, sizeof(uint32_t));
    if (Crc32(header, headerSize) != headerCrc) {
        return false;
    }
    const uint64_t count = Le32(header + kEntryCountAt);
    const uint32_t entryCrc = Le32(header + kEntryCrcAt);
    const uint64_t entriesSize = count * kEntrySize; // at most 2^39: no wrap in 64 bits
    // Entries beyond the file's end are refused before anything is allocated, so the buffer is
    // never larger than the file.
    if (kEntriesOffset + entriesSize > length) {
        return false;
    }
    std::vector<uint8_t> entries(static_cast<size_t>(entriesSize));
    // With a count of 0 nothing is read; the CRC of zero bytes is 0, which the stored value must
    // then equal.
    if (!entries.empty() && !ReadAt(file.Get(), kEntriesOffset, entries.data(), entries.size())) {
        return false;
    }
    if (Crc32(entries.data(), entries.size()) != entryCrc) {
        return false;
    }
    m_Entries.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i) {
        m_Entries.push_back(ParseEntry(entries.data() + i * kEntrySize));
    }
    m_FileLength = length;
    return true;
}

} // namespace kestrant
