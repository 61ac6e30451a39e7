/*
 * Simulates sparse flash of a fixed size: pages exist only once written, and every byte that was
 * never written, or was erased, reads back as kErased. Write and Read split ranges at page
 * boundaries, Erase frees fully covered pages and fills partly covered ones, and a one-entry cache
 * of the last page used speeds up sequential writes and is cleared whenever pages may be freed.
 */
#include "phonesim/FlashLoaderMemory.h"

#include <algorithm>
#include <cstring>

namespace vrdn::phonesim {

// Any size below kMinimumSize is raised to it.
FlashLoaderMemory::FlashLoaderMemory(uint64_t size) : size_(std::max(size, kMinimumSize)) {}

bool FlashLoaderMemory::Contains(uint64_t address, uint64_t length) const {
    // Written with a subtraction so that address plus length cannot overflow; e.g. with size 100,
    // address 90 and length 10 fit, length 11 does not.
    return address <= size_ && length <= size_ - address;
}

FlashLoaderMemory::Page &FlashLoaderMemory::PageFor(uint64_t index, size_t offset, size_t length) {
    // The cached pointer stays valid only because Erase and EraseAll clear it before any page can
    // be freed.
    if (lastPage_ && lastIndex_ == index)
        return *lastPage_;
    auto &slot = pages_[index];
    if (!slot) {
        // Only the bytes this write leaves alone need the erased fill.
        slot = std::make_unique_for_overwrite<Page>();
        std::memset(slot->data(), kErased, offset);
        std::memset(slot->data() + offset + length, kErased, kPageSize - offset - length);
    }
    lastIndex_ = index;
    lastPage_ = slot.get();
    return *slot;
}

void FlashLoaderMemory::Write(uint64_t address, const uint8_t *data, size_t length) {
    if (address >= size_)
        return;
    // Bytes past the end of memory are dropped, not wrapped.
    length = static_cast<size_t>(std::min<uint64_t>(length, size_ - address));
    while (length > 0) {
        const uint64_t offset = address % kPageSize;
        // Each piece ends at the page boundary, so a write that crosses pages is split into one
        // copy per page.
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(length, kPageSize - offset));
        std::memcpy(PageFor(address / kPageSize, offset, piece).data() + offset, data, piece);
        address += piece;
        data += piece;
        length -= piece;
    }
}

void FlashLoaderMemory::Read(uint64_t address, uint8_t *out, size_t length) const {
    while (length > 0) {
        const uint64_t offset = address % kPageSize;
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(length, kPageSize - offset));
        // Addresses past the end and pages never written both read as kErased, and reading never
        // allocates a page.
        auto found = address < size_ ? pages_.find(address / kPageSize) : pages_.end();
        if (found == pages_.end())
            std::memset(out, kErased, piece);
        else
            std::memcpy(out, found->second->data() + offset, piece);
        address += piece;
        out += piece;
        length -= piece;
    }
}

std::vector<uint8_t> FlashLoaderMemory::Read(uint64_t address, size_t length) const {
    std::vector<uint8_t> bytes(length);
    Read(address, bytes.data(), length);
    return bytes;
}

void FlashLoaderMemory::Erase(uint64_t first, uint64_t last) {
    if (first > last || first >= size_)
        return;
    // The cached page may be freed below, so the cache is cleared first.
    lastPage_ = nullptr; // its page may go
    // The end is clipped to the last byte, and the range is inclusive at both ends.
    last = std::min(last, size_ - 1);
    const uint64_t firstPage = first / kPageSize;
    const uint64_t lastPage = last / kPageSize;
    // Only written pages hold anything: visit whichever set is smaller.
    std::vector<uint64_t> touched;
    // Walks whichever set is smaller, e.g. erasing all of a large memory with three pages written
    // visits just three map entries.
    if (lastPage - firstPage + 1 > pages_.size()) {
        for (const auto &[index, page] : pages_)
            if (index >= firstPage && index <= lastPage)
                touched.push_back(index);
    } else {
        for (uint64_t index = firstPage; index <= lastPage; ++index)
            if (pages_.count(index))
                touched.push_back(index);
    }
    for (uint64_t index : touched) {
        const uint64_t pageFirst = index * kPageSize;
        const uint64_t from = std::max(first, pageFirst);
        const uint64_t to = std::min(last, pageFirst + kPageSize - 1);
        // Fully covered pages are freed; a partly covered page keeps its other bytes and gets
        // kErased over the erased part.
        if (from == pageFirst && to == pageFirst + kPageSize - 1)
            pages_.erase(index);
        else
            std::memset(pages_[index]->data() + (from - pageFirst), kErased,
                        static_cast<size_t>(to - from + 1));
    }
}

void FlashLoaderMemory::EraseAll() {
    lastPage_ = nullptr;
    pages_.clear();
}

} // namespace vrdn::phonesim
