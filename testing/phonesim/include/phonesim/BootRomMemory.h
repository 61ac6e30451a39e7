#pragma once
// What a phone's boot ROM received: each image stored at its load address.
// Thread-safe: the phone side writes, tests read from their own thread.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace vrdn::phonesim {

class BootRomMemory {
public:
    void Store(uint32_t address, std::vector<uint8_t> image);
    // The image loaded at address, if any.
    std::optional<std::vector<uint8_t>> ImageAt(uint32_t address) const;
    std::vector<uint32_t> Addresses() const;
    size_t Count() const;

private:
    mutable std::mutex mutex_;
    std::map<uint32_t, std::vector<uint8_t>> images_;
};

} // namespace vrdn::phonesim
