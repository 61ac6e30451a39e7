#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vrdn::sysparm {

// The 5000-byte exchange buffer of get and options with handler keywords:
// a get arrives holding the host's key texts and the handler writes its
// binary answer after them; an options call collects option names as text.
// Every write is bounded by the buffer.
class ParmTextBuffer {
public:
    static constexpr std::size_t kSize = 5000;

    void Clear();
    void LoadFrom(const void *hostBuffer);
    void StoreTo(void *hostBuffer) const;

    // The index-th zero-terminated key text, or nullptr when the buffer ends first.
    const char *Key(std::size_t index) const;
    // Offset right after the terminating zero of the keyCount-th key (0 for none),
    // or kSize when the keys do not end inside the buffer.
    std::size_t AfterKeys(std::size_t keyCount) const;

    bool PutBytes(std::size_t offset, std::span<const uint8_t> bytes);
    bool PutU16(std::size_t offset, uint16_t value);

    // Appends formatted text and keeps the text zero-terminated within 4999
    // characters; false when the text had to be cut.
    bool AppendF(const char *format, ...) __attribute__((format(printf, 2, 3)));
    const char *Text() const { return reinterpret_cast<const char *>(bytes_.data()); }
    std::span<const uint8_t> Bytes() const { return bytes_; }

private:
    std::array<uint8_t, kSize> bytes_{};
    std::size_t textLength_ = 0;
};

} // namespace vrdn::sysparm
