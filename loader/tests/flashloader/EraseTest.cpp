// Erase: whole units with FP_CleanReq, partial units overwritten with zeros.

#include "FlashLoaderFixture.h"
#include "phonesim/FlashLoaderCodes.h"

namespace kestrant_test {
namespace {

using vrdn::phonesim::FlashLoaderFaults;

constexpr uint64_t kMiB = 0x100000;

// Inclusive range, so both first and last belong to it; a 1 MiB zone at 3 MiB is {0x300000,
// 0x3FFFFF}.
struct Zone {
    uint64_t first;
    uint64_t last;
};

// start and size reach CleanFlash as hex text. cleaned and zeroed list the expected clean requests
// and zero downloads in order, and sectorForm is the form every clean request must take.
struct EraseCase {
    const char *name;
    const char *start;
    const char *size;
    std::vector<Zone> cleaned; // FP_CleanReq ranges
    std::vector<Zone> zeroed;  // zero downloads
    bool sectorForm;
};

inline void PrintTo(const EraseCase &c, std::ostream *os) { *os << c.name; }

class EraseRanges : public KestrantTest, public ::testing::WithParamInterface<EraseCase> {};

TEST_P(EraseRanges, CleanRequestsAndZeroDownloads) {
    const EraseCase &c = GetParam();
    // Base 16 accepts the 0x prefix, so the same text given to MakeDescriptor yields the numbers
    // used for checking.
    const uint64_t start = std::strtoull(c.start, nullptr, 16);
    const uint64_t size = std::strtoull(c.size, nullptr, 16);
    // Pattern around and inside the range, so every byte's fate shows.
    const uint64_t from = start >= kMiB ? start - kMiB : 0;
    // The pattern starts one MiB below start (or at 0 when start is under one MiB) and reaches at
    // least one MiB past the range. Bytes just outside the range therefore show they were left
    // alone.
    const uint64_t span = size + 2 * kMiB;
    phone_->WriteMemory(from, AsVector(Pattern(span, 3)));

    EXPECT_EQ(loader_->CleanFlash(MakeDescriptor("cache", c.start, c.size, "")), 0);
    Settle();
    ExpectClean();

    const auto erases = phone_->Erases();
    ASSERT_EQ(erases.size(), c.cleaned.size());
    for (size_t i = 0; i < erases.size(); ++i) {
        EXPECT_EQ(erases[i].first, c.cleaned[i].first);
        EXPECT_EQ(erases[i].last, c.cleaned[i].last);
        EXPECT_EQ(erases[i].sectorForm, c.sectorForm);
    }
    const auto transfers = phone_->Transfers();
    ASSERT_EQ(transfers.size(), c.zeroed.size());
    for (size_t i = 0; i < transfers.size(); ++i) {
        EXPECT_EQ(transfers[i].address, c.zeroed[i].first);
        EXPECT_EQ(transfers[i].address + transfers[i].size - 1, c.zeroed[i].last);
        // Each zero download must cover exactly its zone, last byte included, and carry flags 2.
        EXPECT_EQ(transfers[i].flags, 2);
    }
    const std::vector<uint8_t> after = phone_->ReadMemory(from, span);
    const std::string before = Pattern(span, 3);
    // One byte is sampled every 4 KiB. Zeroed zones are checked after cleaned ones, so 0x00 wins
    // where both apply, and every other byte must still hold the pattern.
    for (uint64_t at = 0; at < span; at += 0x1000) {
        const uint64_t address = from + at;
        uint8_t expected = static_cast<uint8_t>(before[at]);
        for (const Zone &zone : c.cleaned)
            if (address >= zone.first && address <= zone.last)
                expected = 0xFF;
        for (const Zone &zone : c.zeroed)
            if (address >= zone.first && address <= zone.last)
                expected = 0x00;
        // Stops at the first wrong byte and prints its address in hex.
        ASSERT_EQ(after[at], expected) << std::hex << address;
    }
    EXPECT_TRUE(ProgressCalls().empty()) << "zero downloads report no progress";
}

// Cleaned ranges fall on 4 MiB boundaries: 0x300000 + 0xA00000 ends at 0xCFFFFF, so
// 0x400000–0xBFFFFF is cleaned and the 1 MiB pieces on each side are zeroed. An end of 0x1003FFFFF
// passes 4 GiB and needs the sector form; an end of 0xFFFFFFFF keeps the plain form.
INSTANTIATE_TEST_SUITE_P(
    Erase, EraseRanges,
    ::testing::Values(
        EraseCase{"WholeUnits", "0x400000", "0x800000", {{0x400000, 0xBFFFFF}}, {}, false},
        EraseCase{"ThreeToThirteenMiB",
                  "0x300000",
                  "0xA00000",
                  {{0x400000, 0xBFFFFF}},
                  {{0x300000, 0x3FFFFF}, {0xC00000, 0xCFFFFF}},
                  false},
        EraseCase{"NoWholeUnit", "0x1000", "0x1000", {}, {{0x1000, 0x1FFF}}, false},
        EraseCase{"SizeZero", "0x0", "0x0", {}, {}, false},
        EraseCase{"EndingAtFourGiB", "0xFFC00000", "0x800000", {{0xFFC00000, 0x1003FFFFF}}, {}, true},
        EraseCase{"EndingJustBelow", "0xFF800000", "0x800000", {{0xFF800000, 0xFFFFFFFF}}, {}, false}),
    [](const auto &info) { return info.param.name; });

class EraseTest : public KestrantTest {};

// In sector form the parameters are byte addresses divided by 512, both inclusive: 0xFFC00000 /
// 0x200 = 0x7FE000 and 0x1003FFFFF / 0x200 = 0x801FFF.
TEST_F(EraseTest, FourGiBRangeGoesInSectorUnits) {
    EXPECT_EQ(loader_->CleanFlash(MakeDescriptor("cache", "0xFFC00000", "0x800000", "")), 0);
    const auto frames = phone_->Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].id, 0xBB3A);
    EXPECT_EQ(frames[0].params, (std::vector<uint32_t>{0x7FE000, 0x801FFF}));
    EXPECT_TRUE(log_.Has(2, Kestrant("USBCleanFlashEx: startAddress:ffc00000 endAddress:1003fffff.")));
    EXPECT_TRUE(log_.Has(2, Kestrant("USBCleanFlashEx: CleanStart:ffc00000 CleanEnd:1003fffff.")));
    EXPECT_TRUE(log_.Has(1, Kestrant("Updater: Entering USBCleanFlash.")));
}

// A byte is written above 4 GiB and noise is set in the phone's faults; the whole-flash clean must
// still return 0 with a single frame 0x3A carrying parameters 0 and 0, and the phone must then
// report no page in use.
TEST_F(EraseTest, WholeFlash) {
    phone_->WriteMemory(0x123456789, {1, 2, 3});
    FlashLoaderFaults faults;
    faults.noise[0] = {0x26, 0x29};
    phone_->SetFaults(faults);
    EXPECT_EQ(loader_->CleanWholeFlash(), 0);
    Settle();
    const auto frames = phone_->Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].id, 0x3A);
    EXPECT_EQ(frames[0].params, (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(phone_->PagesInUse(), 0u);
    ExpectClean();
}

// A phone that never replies gives 3 and a ReadBuffer error. After Abort and a fresh fault set, a
// 0x100-byte range holds no whole unit, so only a zero download is tried, and its refusal comes
// back as 4.
TEST_F(EraseTest, FailuresOfTheExchange) {
    FlashLoaderFaults faults;
    faults.silentAfterReplies = 0u;
    phone_->SetFaults(faults);
    EXPECT_EQ(loader_->CleanWholeFlash(), 3);
    EXPECT_TRUE(log_.Has(1, Kestrant("Error: ReadBuffer failed.")));

    phone_->Abort();
    faults = {};
    faults.refusal = vrdn::phonesim::flashloader::kAddrWrong;
    phone_->SetFaults(faults);
    EXPECT_EQ(loader_->CleanFlash(MakeDescriptor("misc", "0x100", "0x100", "")), 4)
        << "the zero download's result";
}

} // namespace
} // namespace kestrant_test
