#pragma once
// The simulated phone's memory: every byte the host sent, in order, and the
// protocol violations its phone side found. A test passes only when the phone
// accepted the bytes, so tests check Violations() is empty. Thread-safe.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace vrdn::phonesim {

class Journal {
public:
    void Received(const uint8_t *data, size_t size);
    // A frame or step the phone side rejected; text says what and why.
    void Violation(const std::string &text);
    // Free-form marks of what happened (accepted frames, mode changes).
    void Note(const std::string &text);

    std::vector<uint8_t> Bytes() const;
    std::vector<std::string> Violations() const;
    std::vector<std::string> Notes() const;
    // True once at least count bytes have been received within timeout.
    bool WaitForBytes(size_t count, std::chrono::milliseconds timeout) const;
    // True once a note equal to text exists within timeout.
    bool WaitForNote(const std::string &text, std::chrono::milliseconds timeout) const;
    void Clear();

    // "04 00 00 00": bytes as violations and notes show them.
    static std::string Hex(const uint8_t *data, size_t size);

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<uint8_t> bytes_;
    std::vector<std::string> violations_;
    std::vector<std::string> notes_;
};

} // namespace vrdn::phonesim
