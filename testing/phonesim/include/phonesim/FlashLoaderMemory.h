#pragma once
// The flash of a simulated phone: sparse 4 KiB pages, so 8 GiB and more cost
// only what was written. Bytes never written read 0xFF, like erased flash.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vrdn::phonesim {

class FlashLoaderMemory {
public:
    static constexpr uint64_t kPageSize = 4096;
    static constexpr uint64_t kMinimumSize = uint64_t{8} << 30;
    static constexpr uint8_t kErased = 0xFF;

    // Sizes below kMinimumSize are raised to it.
    explicit FlashLoaderMemory(uint64_t size = kMinimumSize);
    // The last page written is remembered by address: the flash is not copied or moved.
    FlashLoaderMemory(const FlashLoaderMemory &) = delete;
    FlashLoaderMemory &operator=(const FlashLoaderMemory &) = delete;

    uint64_t Size() const { return size_; }
    // True when [address, address + length) lies inside the flash.
    bool Contains(uint64_t address, uint64_t length) const;

    // Out-of-range parts are dropped; callers check Contains first.
    void Write(uint64_t address, const uint8_t *data, size_t length);
    void Read(uint64_t address, uint8_t *out, size_t length) const;
    std::vector<uint8_t> Read(uint64_t address, size_t length) const;
    // Erases [first, last] (inclusive) back to 0xFF.
    void Erase(uint64_t first, uint64_t last);
    void EraseAll();

    size_t PagesInUse() const { return pages_.size(); }

private:
    using Page = std::array<uint8_t, kPageSize>;
    // The page, created on first use with the bytes outside [offset, offset + length) erased.
    Page &PageFor(uint64_t index, size_t offset, size_t length);

    uint64_t size_;
    std::unordered_map<uint64_t, std::unique_ptr<Page>> pages_;
    // A sector streams through one page after the other: the page of the
    // last write is kept at hand so the stream does not search for it again.
    uint64_t lastIndex_ = 0;
    Page *lastPage_ = nullptr;
};

} // namespace vrdn::phonesim
