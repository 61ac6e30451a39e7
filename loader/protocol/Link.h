#pragma once
// What a protocol needs of the line to its phone, and nothing more.

#include <cstddef>
#include <cstdint>

namespace kestrant {

class Link {
public:
    // Results, the numbers the loader interface's ReadBuffer and WriteBuffer
    // give (LoaderBase checks that they agree).
    static constexpr int kOk = 0;
    static constexpr int kNoPort = 1;
    static constexpr int kWriteFailed = 2;
    static constexpr int kReadFailed = 3;

    virtual ~Link() = default;
    // Exactly length bytes, or kReadFailed once the line stays silent too long.
    virtual int ReadExact(uint8_t *buffer, size_t length) = 0;
    // Every byte: kOk, kNoPort or kWriteFailed.
    virtual int WriteAll(const uint8_t *data, size_t length) = 0;
    // Drops whatever waits in the queues: kOk or non-zero.
    virtual int Purge() = 0;
};

} // namespace kestrant
