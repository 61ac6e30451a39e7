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
    // size bytes from address as the phone reads them back: the images
    // stored there, 0xFF where nothing was loaded.
    std::vector<uint8_t> Read(uint32_t address, uint32_t size) const;
    // The driver taken before the images, if any.
    void StoreDriver(std::vector<uint8_t> driver);
    std::vector<uint8_t> Driver() const;

private:
    mutable std::mutex mutex_;
    std::map<uint32_t, std::vector<uint8_t>> images_;
    std::vector<uint8_t> driver_;
};

} // namespace vrdn::phonesim
