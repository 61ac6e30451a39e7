// Android sparse images: runs of real data at their addresses, the gaps left
// alone, the fixtures checked against simg2img.

#include <filesystem>

#include "FlashLoaderFixture.h"
#include "vrdn/formats/testing/SparseImageWriter.h"
#include "vrdn/platform/process.h"

namespace kestrant_test {
namespace {

using vrdn::formats::testing::SparseImageWriter;
using vrdn::phonesim::FlashLoaderSettings;

constexpr uint64_t kAddress = 0x1000000;
constexpr size_t kBlock = 4096;
// Every chunk type other than this one is turned into a DONT_CARE by Writer below, so these two
// are the only kinds the non-refusal tests build.
constexpr uint16_t kRaw = 0xCAC1;
constexpr uint16_t kDontCare = 0xCAC3;

// The chunks of an image, kept to tell which parts of the flash a run covers.
struct SparseChunk {
    uint16_t type;
    // For RAW chunks Writer passes only data, so blocks must equal data.size() / 4096, or
    // ExpectFlash walks offsets that do not match raw_.
    uint32_t blocks;
    std::string data; // RAW: blocks x 4096 bytes
};

// Chunks are added in order, so the expanded image keeps their order. A RAW chunk adds its data,
// and any other type adds a DONT_CARE of its block count. FILL and CRC32 images therefore go
// through SparseImageWriter directly in the refusal cases.
SparseImageWriter Writer(const std::vector<SparseChunk> &chunks) {
    SparseImageWriter writer;
    for (const SparseChunk &chunk : chunks) {
        if (chunk.type == kRaw)
            writer.Raw(chunk.data);
        else
            writer.DontCare(chunk.blocks);
    }
    return writer;
}

class SparseImageTest : public KestrantTest {
protected:
    // Writes the image, pre-fills the phone's flash so gaps show, flashes.
    int FlashSparse(const std::vector<SparseChunk> &chunks, uint64_t address = kAddress) {
        // image_ and raw_ are set here, so Runs and ExpectFlash only mean something after a
        // FlashSparse call.
        const SparseImageWriter writer = Writer(chunks);
        image_ = writer.Bytes();
        raw_ = writer.Expanded();
        // The flash is pre-filled with 0x5A over the whole expanded length. A byte written into a
        // gap, even a zero, then differs from the fill.
        phone_->WriteMemory(address, std::vector<uint8_t>(raw_.size(), 0x5A));
        // 32 chars hold "0x" and up to 16 hex digits of a 64-bit address, plus the terminator.
        char start[32];
        std::snprintf(start, sizeof start, "0x%llx", static_cast<unsigned long long>(address));
        const int result =
            loader_->Flash(MakeDescriptor("system", start, "0", File("system.img", image_)), 9, 0);
        // Settle runs after Flash and before the result is returned, so the callers' checks of the
        // phone's transfers and memory come after it.
        Settle();
        return result;
    }
    // The start requests the phone saw: address and size.
    std::vector<std::pair<uint64_t, uint32_t>> Runs() const {
        std::vector<std::pair<uint64_t, uint32_t>> runs;
        for (const auto &transfer : phone_->Transfers()) {
            // EXPECT rather than ASSERT, so a wrong flag is reported and the run is still
            // collected.
            EXPECT_EQ(transfer.flags, 2);
            runs.emplace_back(transfer.address, transfer.size);
        }
        return runs;
    }
    // RAW parts of raw_ are in the flash, the rest still holds the fill.
    void ExpectFlash(const std::vector<SparseChunk> &chunks, uint64_t address = kAddress) {
        // ExpectFlash reads back exactly raw_.size() bytes from the start address. An image with a
        // trailing DONT_CARE is therefore checked up to its very end.
        const std::vector<uint8_t> flash = phone_->ReadMemory(address, raw_.size());
        size_t at = 0;
        // Offsets follow the chunk order. For {RAW 2, DONT_CARE 3, RAW 1}, bytes 0..8191 must
        // match raw_, 8192..20479 must still be 0x5A, and 20480..24575 must match raw_ again.
        for (const SparseChunk &chunk : chunks) {
            const size_t length = size_t{chunk.blocks} * kBlock;
            for (size_t i = 0; i < length; ++i) {
                const uint8_t expected = chunk.type == kRaw ? static_cast<uint8_t>(raw_[at + i]) : 0x5A;
                // ASSERT ends ExpectFlash at the first wrong byte, so a bad run gives one failure
                // with its offset rather than thousands.
                ASSERT_EQ(flash[at + i], expected) << "offset " << at + i;
            }
            at += length;
        }
    }

    std::string image_;
    std::string raw_;
};

// Each caller passes its own seed, so neighbouring runs hold different bytes and a run written at
// the wrong place shows.
std::string Blocks(uint32_t count, unsigned seed) { return Pattern(size_t{count} * kBlock, seed); }

TEST_F(SparseImageTest, RunsGoToTheirAddressesAndGapsStayUntouched) {
    const std::vector<SparseChunk> chunks = {
        {kRaw, 2, Blocks(2, 1)}, {kDontCare, 3, ""}, {kRaw, 1, Blocks(1, 2)}};
    EXPECT_EQ(FlashSparse(chunks), 0);
    // Only RAW chunks give start requests. The first run is 2 blocks, 8192 bytes, at kAddress. The
    // second starts after 2 + 3 blocks, 5 x 4096 = 20480 bytes further on.
    EXPECT_EQ(Runs(),
              (std::vector<std::pair<uint64_t, uint32_t>>{{kAddress, 8192}, {kAddress + 20480, 4096}}));
    ExpectFlash(chunks);
    EXPECT_TRUE(log_.Has(2, Kestrant("Flashing Sparse Image")));
    EXPECT_TRUE(log_.Has(1, Kestrant("Updater: Image Type: Ext4 file")));
    ExpectClean();

    // The fixture means what simg2img reads in it.
    const std::string simg2img = vrdn::platform::FindOutsideProgram("simg2img");
    // The simg2img cross-check comes last, so the loader's checks above count even where the tool
    // is absent.
    if (simg2img.empty())
        GTEST_SKIP() << "simg2img is not installed";
    const auto result = vrdn::platform::RunProgram(
        simg2img, {simg2img, PathOf("system.img"), PathOf("system.raw")}, std::chrono::seconds(30));
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitStatus, 0);
    // The expanded bytes the tests compare against are the ones simg2img makes from the same file.
    // A mistake in the writer's expansion would show here.
    EXPECT_EQ(Read(PathOf("system.raw")), raw_);
}

TEST_F(SparseImageTest, SectorsCrossTheChunkHeadersOfOneRun) {
    FlashLoaderSettings settings;
    // At 5000 bytes, which is not a multiple of 4096, a sector spans the boundary between two RAW
    // chunks of the same run.
    settings.sectorSize = 5000;
    phone_->SetSettings(settings);
    const std::vector<SparseChunk> chunks = {
        {kRaw, 1, Blocks(1, 3)}, {kRaw, 2, Blocks(2, 4)}, {kDontCare, 1, ""}, {kRaw, 3, Blocks(3, 5)}};
    EXPECT_EQ(FlashSparse(chunks), 0);
    // Adjacent RAW chunks of 1 and 2 blocks form one run of 3 x 4096 bytes. The DONT_CARE block
    // moves the next run to kAddress + 4 x 4096.
    EXPECT_EQ(Runs(), (std::vector<std::pair<uint64_t, uint32_t>>{{kAddress, 3 * 4096},
                                                                  {kAddress + 4 * 4096, 3 * 4096}}));
    ExpectFlash(chunks);
    ExpectClean();
}

TEST_F(SparseImageTest, SectorsOfChangingSizeAcrossPiecesAndRuns) {
    // Sectors read ahead at the last size cross the chunk headers of a run;
    // one asked for at another size, or the short last one of a run, is read
    // again from its own place, and nothing is read beyond a run.
    FlashLoaderSettings settings;
    settings.sectorSize = 5000;
    phone_->SetSettings(settings);
    vrdn::phonesim::FlashLoaderFaults faults;
    // The three forced sizes add up to 4000 + 4000 + 4288 = 12288, the whole first run. In the
    // second run the size goes back to 5000, and the run ends with a short 12288 - 10000 = 2288.
    faults.sectors = {{4000, vrdn::phonesim::SumWord::Correct},
                      {4000, vrdn::phonesim::SumWord::Correct},
                      {4288, vrdn::phonesim::SumWord::Correct}};
    phone_->SetFaults(faults);
    const std::vector<SparseChunk> chunks = {
        {kRaw, 1, Blocks(1, 11)}, {kRaw, 2, Blocks(2, 12)}, {kDontCare, 1, ""}, {kRaw, 3, Blocks(3, 13)}};
    EXPECT_EQ(FlashSparse(chunks), 0);
    const auto transfers = phone_->Transfers();
    ASSERT_EQ(transfers.size(), 2u);
    EXPECT_EQ(transfers[0].sectors, (std::vector<uint32_t>{4000, 4000, 4288}));
    EXPECT_EQ(transfers[1].sectors, (std::vector<uint32_t>{5000, 5000, 2288}));
    ExpectFlash(chunks);
    // The header refusals below all log text containing "ext4", so none of them may occur here.
    EXPECT_FALSE(log_.Contains("ext4")) << log_.Dump();
    ExpectClean();
}

TEST_F(SparseImageTest, LeadingDontCareMovesTheFirstRun) {
    const std::vector<SparseChunk> chunks = {{kDontCare, 2, ""}, {kRaw, 1, Blocks(1, 6)}};
    EXPECT_EQ(FlashSparse(chunks), 0);
    // The two leading DONT_CARE blocks are skipped, not sent, so the only run starts 2 x 4096 =
    // 8192 bytes in.
    EXPECT_EQ(Runs(), (std::vector<std::pair<uint64_t, uint32_t>>{{kAddress + 8192, 4096}}));
    ExpectFlash(chunks);
}

TEST_F(SparseImageTest, ARunAtFlashAddressZeroIsSent) {
    const std::vector<SparseChunk> chunks = {
        {kRaw, 1, Blocks(1, 7)}, {kDontCare, 1, ""}, {kRaw, 1, Blocks(1, 8)}};
    EXPECT_EQ(FlashSparse(chunks, 0), 0);
    // A start address of 0 still gets a start request. The second run lands at 2 x 4096 = 8192.
    EXPECT_EQ(Runs(), (std::vector<std::pair<uint64_t, uint32_t>>{{0, 4096}, {8192, 4096}}));
    ExpectFlash(chunks, 0);
}

TEST_F(SparseImageTest, WithoutRawDataNothingIsSent) {
    EXPECT_EQ(FlashSparse({{kDontCare, 4, ""}}), 0);
    // An image made only of DONT_CARE still succeeds, with no frame at all sent to the phone.
    EXPECT_TRUE(phone_->Frames().empty());
}

TEST_F(SparseImageTest, APlainImageAfterASparseOneIsReadPlainly) {
    EXPECT_EQ(FlashSparse({{kRaw, 1, Blocks(1, 9)}}), 0);
    const std::string plain = Pattern(5000, 10);
    // A plain 5000-byte file following a sparse image must be written byte for byte at 0x10.
    // Sparse handling must not carry over to the next image.
    EXPECT_EQ(loader_->Flash(MakeDescriptor("boot", "0x10", "0", File("boot.img", plain)), 2, 0), 0);
    Settle();
    EXPECT_EQ(phone_->ReadMemory(0x10, plain.size()), AsVector(plain));
}

struct BadSparse {
    const char *name;
    std::string bytes;
    // The loader's expected return. The case's text is expected in the log at severity 4 when this
    // is 4, and at 5 otherwise.
    int result;
    const char *text;
};

// gtest prints the case name instead of dumping the image bytes on failure.
inline void PrintTo(const BadSparse &c, std::ostream *os) { *os << c.name; }

class SparseRefusals : public SparseImageTest, public ::testing::WithParamInterface<BadSparse> {};

TEST_P(SparseRefusals, NothingIsSent) {
    const std::string file = File("bad.img", GetParam().bytes);
    EXPECT_EQ(loader_->Flash(MakeDescriptor("system", "0x1000", "0", file), 9, 0), GetParam().result);
    // The severity follows the result: 4 logs at 4, and 6 or 5 log at 5.
    EXPECT_TRUE(log_.Has(GetParam().result == 4 ? 4 : 5, Kestrant(GetParam().text))) << log_.Dump();
    EXPECT_TRUE(phone_->Frames().empty());
    // The next image is read plainly again.
    const std::string plain = Pattern(100, 1);
    // Each refusal must leave the loader reading the next image plainly, written at address 0.
    EXPECT_EQ(loader_->Flash(MakeDescriptor("boot", "0", "0", File("boot.img", plain)), 2, 0), 0);
    Settle();
    EXPECT_EQ(phone_->ReadMemory(0, plain.size()), AsVector(plain));
}

// Drops cut bytes from the end; cut must not exceed the size.
std::string Truncated(std::string bytes, size_t cut) { return bytes.substr(0, bytes.size() - cut); }

// FILL and CRC32 are well-formed sparse chunks but are refused as unknown. MajorTwo and the
// changed header sizes give a header error. ShortHeader keeps only 27 bytes of an image without
// chunks. TruncatedChunkHeader cuts 5 bytes off a data-less DONT_CARE chunk, so the cut falls
// inside its header. In the last case 0x100001 blocks x 4096 gives 0x100001000 bytes, past 32
// bits, so the run cannot go in one start request.
INSTANTIATE_TEST_SUITE_P(
    Images, SparseRefusals,
    ::testing::Values(
        BadSparse{"Fill", SparseImageWriter().Raw(Blocks(1, 1)).Fill(1, 0x04030201).Bytes(), 6,
                  "FAIL unknown chunk type in sparse image"},
        BadSparse{"Crc32", SparseImageWriter().Raw(Blocks(1, 1)).Crc32(0x04030201).Bytes(), 6,
                  "FAIL unknown chunk type in sparse image"},
        BadSparse{"MajorTwo", SparseImageWriter().Version(2).Raw(Blocks(1, 1)).Bytes(), 6,
                  "The ext4 image header error."},
        BadSparse{"HeaderOf32", SparseImageWriter().HeaderSizes(32, 12).Raw(Blocks(1, 1)).Bytes(), 6,
                  "The ext4 image header error."},
        BadSparse{"ChunkHeaderOf16", SparseImageWriter().HeaderSizes(28, 16).Raw(Blocks(1, 1)).Bytes(), 6,
                  "The ext4 image header error."},
        BadSparse{"ShortHeader", SparseImageWriter().Bytes().substr(0, 27), 5, "The ext4 image read fail."},
        BadSparse{"TruncatedChunkHeader", Truncated(SparseImageWriter().DontCare(1).DontCare(1).Bytes(), 5),
                  5, "The ext4 image CH read fail."},
        BadSparse{"RunBeyondThirtyTwoBits", SparseImageWriter().Chunk(kRaw, 0x100001, "").Bytes(), 4,
                  "Updater: sparse run of 0x100001000 bytes does not fit the start request."}),
    [](const auto &info) { return info.param.name; });

} // namespace
} // namespace kestrant_test
