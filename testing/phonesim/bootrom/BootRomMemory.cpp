#include "phonesim/BootRomMemory.h"

namespace vrdn::phonesim {

void BootRomMemory::Store(uint32_t address, std::vector<uint8_t> image) {
    std::lock_guard<std::mutex> guard(mutex_);
    images_[address] = std::move(image);
}

std::optional<std::vector<uint8_t>> BootRomMemory::ImageAt(uint32_t address) const {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto found = images_.find(address);
    if (found == images_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::vector<uint32_t> BootRomMemory::Addresses() const {
    std::lock_guard<std::mutex> guard(mutex_);
    std::vector<uint32_t> addresses;
    for (const auto &entry : images_) {
        addresses.push_back(entry.first);
    }
    return addresses;
}

size_t BootRomMemory::Count() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return images_.size();
}

} // namespace vrdn::phonesim
