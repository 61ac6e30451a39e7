#pragma once
// What a protocol needs of the line to its phone, and nothing more.

#include <cstddef>
#include <cstdint>

#include "kestrant/LoaderBase.h"

namespace kestrant {

class Link {
public:
    // Results, as the loader interface gives them.
    static constexpr int kOk = 0;
    static constexpr int kNoPort = LoaderBase::kWriteNoPort;
    static constexpr int kWriteFailed = LoaderBase::kWriteFailed;
    static constexpr int kReadFailed = LoaderBase::kReadFailed;

    virtual ~Link() = default;
    // Exactly length bytes, or kReadFailed once the line stays silent too long.
    virtual int ReadExact(uint8_t *buffer, size_t length) = 0;
    // Every byte: kOk, kNoPort or kWriteFailed.
    virtual int WriteAll(const uint8_t *data, size_t length) = 0;
    // Drops whatever waits in the queues: kOk or non-zero.
    virtual int Purge() = 0;
};

} // namespace kestrant
