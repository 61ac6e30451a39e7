#pragma once
#include "Link.h"

#include <cstddef>
#include <cstdint>

namespace vrdn::fuzz {

// A line to a phone whose replies are the fuzz input, read front to back: a
// read past its end fails as a silent line does. What the host writes is
// counted, not kept; writes past a cap fail as a broken line does, so a
// phone that keeps asking cannot make a harness write without end.
class ReplyLink : public kestrant::Link {
public:
    static constexpr std::size_t kWriteCap = 64 * 1024 * 1024;

    ReplyLink() = default;
    ReplyLink(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

    // Starts over with these replies.
    void Replies(const std::uint8_t *data, std::size_t size);

    int ReadExact(std::uint8_t *buffer, std::size_t length) override;
    int WriteAll(const std::uint8_t *data, std::size_t length) override;
    int Purge() override { return kOk; }

    std::size_t Left() const { return size_ - at_; }

private:
    const std::uint8_t *data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t at_ = 0;
    std::size_t written_ = 0;
};

} // namespace vrdn::fuzz
