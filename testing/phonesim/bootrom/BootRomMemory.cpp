/*
 * Keeps the images the boot-ROM phones receive, keyed by their load address, and one driver, all
 * behind one mutex. This lets a phone and the code that reports afterwards share it through a
 * shared_ptr. Getters return copies, and Read builds any window of memory from every stored image
 * laid over a 0xFF background.
 */
#include "phonesim/BootRomMemory.h"

#include <algorithm>

namespace vrdn::phonesim {

// A second image at the same address replaces the first. Images at different addresses are all
// kept, even when they overlap.
void BootRomMemory::Store(uint32_t address, std::vector<uint8_t> image) {
    std::lock_guard<std::mutex> guard(mutex_);
    images_[address] = std::move(image);
}

// Matches only an image's exact start address: an address inside an image gives nullopt. A found
// image is returned as a copy.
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

// Each image's overlap with [address, address + size) is copied over the 0xFF fill, with ends
// computed in 64 bits so that an address near 0xFFFFFFFF plus size does not wrap. Example: an
// image of 16 bytes at 0x100 read as Read(0x108, 16) gives from 0x108 and to 0x110, so 8 bytes
// land in bytes[0..7]. An image outside the window has from >= to and copies nothing. Where images
// overlap, the one visited later wins.
std::vector<uint8_t> BootRomMemory::Read(uint32_t address, uint32_t size) const {
    std::lock_guard<std::mutex> guard(mutex_);
    std::vector<uint8_t> bytes(size, 0xFF);
    const uint64_t end = uint64_t(address) + size;
    for (const auto &[start, image] : images_) {
        const uint64_t imageEnd = uint64_t(start) + image.size();
        const uint64_t from = std::max<uint64_t>(start, address);
        const uint64_t to = std::min(imageEnd, end);
        for (uint64_t at = from; at < to; ++at) {
            bytes[at - address] = image[at - start];
        }
    }
    return bytes;
}

void BootRomMemory::StoreDriver(std::vector<uint8_t> driver) {
    std::lock_guard<std::mutex> guard(mutex_);
    driver_ = std::move(driver);
}

std::vector<uint8_t> BootRomMemory::Driver() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return driver_;
}

} // namespace vrdn::phonesim
