#pragma once
// A line to a phone whose replies are scripted in memory, read front to back:
// a read past their end fails as a silent line does. What the host writes is
// counted and, when asked for, kept; writes past a cap fail as a broken line
// does, so a phone that keeps asking cannot make the host write without end.
// The protocols' unit tests and the fuzz harnesses of the phone's replies run
// over it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Link.h"

namespace kestrant::testing {

class ReplyLink : public Link {
public:
    static constexpr std::size_t kWriteCap = 64 * 1024 * 1024;

    ReplyLink() = default;
    ReplyLink(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}
    // Replies held by the link itself; what the host writes is kept.
    explicit ReplyLink(std::string replies);

    // Starts over with these replies.
    void Replies(const std::uint8_t *data, std::size_t size);

    int ReadExact(std::uint8_t *buffer, std::size_t length) override;
    int WriteAll(const std::uint8_t *data, std::size_t length) override;
    int Purge() override;

    // Once skip writes (counted from the start) went through, every further
    // write fails with kWriteFailed.
    void FailWritesAfter(std::size_t skip) { failAfter_ = skip; }

    std::size_t Left() const { return size_ - at_; }
    // Everything written, when the link keeps it.
    const std::string &Written() const { return written_; }
    std::size_t Writes() const { return writes_; }
    std::size_t Purges() const { return purges_; }

private:
    std::string owned_;
    const std::uint8_t *data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t at_ = 0;
    bool keep_ = false;
    std::string written_;
    std::size_t writtenCount_ = 0;
    std::size_t writes_ = 0;
    std::size_t purges_ = 0;
    std::size_t failAfter_ = SIZE_MAX;
};

} // namespace kestrant::testing
