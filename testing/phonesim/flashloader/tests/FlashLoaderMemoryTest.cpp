/*
 * Checks the sparse flash memory. It is at least 8 GiB, reads 0xFF wherever nothing was written,
 * and has exact bounds with no wrap-around. It keeps pages only for written bytes and drops a page
 * when an erase covers it whole.
 */
#include <gtest/gtest.h>

#include "HostBytes.h"
#include "phonesim/FlashLoaderMemory.h"

namespace vrdn::phonesim {
namespace {

constexpr uint64_t kGiB = uint64_t{1} << 30;

TEST(FlashLoaderMemory, IsAtLeastEightGibAndReadsErasedWhereNothingWasWritten) {
    EXPECT_EQ(FlashLoaderMemory().Size(), 8 * kGiB);
    EXPECT_EQ(FlashLoaderMemory(4 * kGiB).Size(), 8 * kGiB);
    EXPECT_EQ(FlashLoaderMemory(16 * kGiB).Size(), 16 * kGiB);

    FlashLoaderMemory memory;
    // Reading unwritten memory allocates no page.
    EXPECT_EQ(memory.Read(7 * kGiB, 3), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(memory.PagesInUse(), 0u);
}

TEST(FlashLoaderMemory, BoundsAreExact) {
    FlashLoaderMemory memory;
    EXPECT_TRUE(memory.Contains(8 * kGiB - 1, 1));
    EXPECT_TRUE(memory.Contains(8 * kGiB, 0));
    EXPECT_FALSE(memory.Contains(8 * kGiB - 1, 2));
    // An empty range may sit exactly at the end, but not beyond it.
    EXPECT_FALSE(memory.Contains(8 * kGiB + 1, 0));
    // The end address would wrap past 2^64, and the range must still be refused.
    EXPECT_FALSE(memory.Contains(1, UINT64_MAX));
}

TEST(FlashLoaderMemory, KeepsWritesAcrossPagesAndStaysSparse) {
    FlashLoaderMemory memory;
    const std::vector<uint8_t> bytes = test::Pattern(10000, 3);
    const uint64_t address = 6 * kGiB + 4090; // starts 6 bytes before a page end
    memory.Write(address, bytes.data(), bytes.size());
    EXPECT_EQ(memory.Read(address, bytes.size()), bytes);
    EXPECT_EQ(memory.Read(address - 1, 1), std::vector<uint8_t>{0xFF});
    EXPECT_EQ(memory.Read(address + bytes.size(), 1), std::vector<uint8_t>{0xFF});
    // 6 bytes on the first page, then 9994 bytes spread over 4096, 4096 and 1802, make four pages.
    EXPECT_EQ(memory.PagesInUse(), 4u);
}

TEST(FlashLoaderMemory, EraseFillsTheRangeOnly) {
    FlashLoaderMemory memory;
    const std::vector<uint8_t> bytes(3 * FlashLoaderMemory::kPageSize, 0x11);
    memory.Write(0x10000, bytes.data(), bytes.size());
    // The erase cuts into the first and third pages and covers the middle one whole.
    memory.Erase(0x10000 + 100, 0x10000 + FlashLoaderMemory::kPageSize * 2 + 9);
    const std::vector<uint8_t> after = memory.Read(0x10000, bytes.size());
    for (size_t at = 0; at < after.size(); ++at) {
        const bool erased = at >= 100 && at <= FlashLoaderMemory::kPageSize * 2 + 9;
        ASSERT_EQ(after[at], erased ? 0xFF : 0x11) << at;
    }
    EXPECT_EQ(memory.PagesInUse(), 2u) << "the whole middle page is dropped";

    // Erasing the whole address range drops every page.
    memory.Erase(0, 8 * kGiB - 1);
    EXPECT_EQ(memory.PagesInUse(), 0u);
    memory.Write(5, bytes.data(), 1);
    memory.EraseAll();
    EXPECT_EQ(memory.Read(5, 1), std::vector<uint8_t>{0xFF});
}

// A page that has been dropped must come back fully erased, so the old byte at 0x2000 reads 0xFF
// again.
TEST(FlashLoaderMemory, AWriteAfterItsPageWasErasedFindsAFreshPage) {
    const uint8_t one = 0x22, two = 0x33;
    for (const bool whole : {true, false}) {
        FlashLoaderMemory memory;
        memory.Write(0x2000, &one, 1);
        if (whole)
            memory.EraseAll();
        else
            memory.Erase(0x2000, 0x2FFF);
        memory.Write(0x2001, &two, 1);
        EXPECT_EQ(memory.Read(0x2000, 3), (std::vector<uint8_t>{0xFF, two, 0xFF})) << whole;
        EXPECT_EQ(memory.PagesInUse(), 1u);
    }
}

} // namespace
} // namespace vrdn::phonesim
