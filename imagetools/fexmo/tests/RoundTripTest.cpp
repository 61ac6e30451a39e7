// Image lists through "-c" and back: every record, every byte, every split.
#include "FexmoRun.h"
#include "flashimage/Geometry.h"
#include "flashimage/testing/FlashImageBuilder.h"
#include "flashimage/testing/Pattern.h"

#include <gtest/gtest.h>

#include <map>

namespace vrdn::fexmo::testing {
namespace {

using flashimage::FileKind;
using flashimage::testing::FlashImageBuilder;
using flashimage::testing::PatternBytes;

// One list entry: the image's size in bytes, its load address, and whether the line carries
// "eboot".
struct Image {
    std::size_t size;
    std::uint32_t address;
    bool eboot = false;
};

// The geometry option goes before "-c", and an empty option means none is given.
struct RoundTripCase {
    std::string name;
    std::string geometryOption;
    std::vector<Image> images;
    bool consecutiveWholeRecords = false; // then -t gives the images concatenated
};

// "-l" and "-g" select their geometries; any other string, including the empty one, gives
// SmallPage.
flashimage::Geometry GeometryFor(const std::string &option) {
    return option == "-l"   ? flashimage::Geometry::LargePage
           : option == "-g" ? flashimage::Geometry::GiantPage
                            : flashimage::Geometry::SmallPage;
}

std::string ImageName(std::size_t k) { return "image" + std::to_string(k) + ".bin"; }

void PrintTo(const RoundTripCase &c, std::ostream *os) { *os << c.name; }

class FexmoRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(FexmoRoundTripTest, EveryImageComesBackAtItsAddress) {
    const RoundTripCase &c = GetParam();
    // Each NUCLEUS record holds recordLength data bytes after its 12-byte header. With the default
    // geometry this is 0x4000, the value SplitTest's banner shows.
    const std::uint32_t recordLength =
        flashimage::RecordLength(FileKind::Nucleus, GeometryFor(c.geometryOption));
    TempDir dir;
    // The list starts with a comment line, and every entry line ends in CRLF, so both must be
    // accepted by "-c".
    std::string list = "# generated\n";
    // Maps each address to the byte the images put there. Map assignment means a later image would
    // overwrite an earlier one at the same address.
    std::map<std::uint64_t, char> flash; // what each image puts where
    std::map<std::uint64_t, bool> ebootAt;
    std::string concatenated;
    for (std::size_t k = 0; k < c.images.size(); ++k) {
        const Image &image = c.images[k];
        // The pattern is seeded with the image number.
        const std::string bytes = PatternBytes(image.size, static_cast<unsigned>(k + 1));
        dir.WriteFile(ImageName(k), bytes);
        char line[128];
        std::snprintf(line, sizeof(line), "%s 0x%x%s\r\n", ImageName(k).c_str(), image.address,
                      image.eboot ? " eboot" : "");
        list += line;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            flash[image.address + i] = bytes[i];
            ebootAt[image.address + i] = image.eboot;
        }
        concatenated += bytes;
    }
    dir.WriteFile("list", list);
    std::vector<std::string> args;
    if (!c.geometryOption.empty()) {
        args.push_back(c.geometryOption);
    }
    args.insert(args.end(), {"-c", "list", "out.bin"});
    const ProgramResult created = RunFexmo(dir, args);
    ASSERT_EQ(created.status, 0) << created.out;

    // Read back record by record through the shared format definitions.
    const std::string file = Read(dir / "out.bin");
    const auto header =
        flashimage::ImageFileHeader::Decode(std::span<const std::uint8_t>(Bytes(file), file.size()));
    ASSERT_TRUE(header.has_value());
    ASSERT_EQ(header->Kind(), FileKind::Nucleus);
    EXPECT_EQ(header->WinMobileRecordCount(), 0u);
    const std::uint32_t count = header->NucleusRecordCount();
    // Worked size for ConsecutiveWholeRecords, with 0x10000 image bytes in four records of 0x4000:
    // 15 + 4 × (0x4000 + 12) bytes.
    EXPECT_EQ(file.size(), 15u + std::uint64_t{count} * (recordLength + 12));
    const auto records = NucleusRecords(file, recordLength);
    ASSERT_EQ(records.size(), count);
    std::size_t covered = 0;
    std::uint64_t previousEnd = 0;
    std::string allData;
    std::string listing;
    for (std::size_t r = 0; r < records.size(); ++r) {
        const ReadRecord &record = records[r];
        EXPECT_EQ(record.header.length, recordLength);
        // Each record must start at or after the end of the previous one, so records are ascending
        // and never overlap.
        EXPECT_GE(record.header.address, previousEnd);
        previousEnd = std::uint64_t{record.header.address} + recordLength;
        // A record opened by an image starts inside it; its property is that image's.
        ASSERT_TRUE(flash.count(record.header.address)) << "record " << r << " starts outside every image";
        EXPECT_EQ(record.header.property, ebootAt[record.header.address] ? 1u : 0u);
        for (std::size_t i = 0; i < recordLength; ++i) {
            const auto at = flash.find(record.header.address + i);
            // Any byte that belongs to no image must read as 0xFF.
            const char expected = at == flash.end() ? '\xFF' : at->second;
            // Only the first wrong byte of each record is reported, then the rest of that record
            // is skipped.
            if (record.data[i] != expected) {
                ADD_FAILURE() << "record " << r << " byte " << i;
                break;
            }
            // Because records do not overlap, each image byte is counted at most once. Equality
            // with flash.size() below therefore means every image byte appears in some record.
            covered += at == flash.end() ? 0 : 1;
        }
        allData += record.data;
        // Builds the line that "-r" is expected to write for this record, with records numbered
        // from 1.
        char line[96];
        std::snprintf(line, sizeof(line), "#%zu: Addr: 0x%x\tLen: 0x%x\tprop: 0x%x\n", r + 1,
                      record.header.address, record.header.length, record.header.property);
        listing += line;
    }
    EXPECT_EQ(covered, flash.size()) << "image bytes missing from the records";

    // "-r" lists exactly these records.
    ASSERT_EQ(RunFexmo(dir, {c.geometryOption.empty() ? "-s" : c.geometryOption, "-r", "out.bin", "list.txt"})
                  .status,
              0);
    EXPECT_EQ(Read(dir / "list.txt"), listing);

    // "-t" writes every record's data into temp0.img.
    const ProgramResult split =
        RunFexmo(dir, {c.geometryOption.empty() ? "-s" : c.geometryOption, "-t", "out.bin"});
    EXPECT_EQ(split.status, 0);
    if (count == 0) {
        EXPECT_FALSE(std::filesystem::exists(dir / "temp0.img"));
    } else {
        const std::string temp = Read(dir / "temp0.img");
        EXPECT_TRUE(temp == allData) << "temp0.img differs from the records' data";
        // Only when images fill whole records back to back, with no fill between them, does the
        // split equal the images joined.
        if (c.consecutiveWholeRecords) {
            EXPECT_TRUE(temp == concatenated) << "temp0.img differs from the images";
        }
        EXPECT_FALSE(std::filesystem::exists(dir / "temp1.img"));
    }
}

// GapsBetweenImages includes a zero-byte image, which adds a list line but no bytes to flash. In
// ImageContinuesInTheOpenRecord, the image at 0x4300 falls inside the record opened at 0x4000 by
// the first image.
INSTANTIATE_TEST_SUITE_P(
    Lists, FexmoRoundTripTest,
    ::testing::Values(
        RoundTripCase{"NoImage", "", {}},
        RoundTripCase{"SmallImagesInOneRecord", "", {{0x100, 0}, {0x100, 0x200}, {0x10, 0x3FF0}}},
        RoundTripCase{
            "ImagesAcrossRecords", "", {{0x4001, 0x8000, true}, {0x3000, 0x10000}, {0x123, 0x14000, true}}},
        RoundTripCase{
            "ImageContinuesInTheOpenRecord", "", {{0x4200, 0}, {0x100, 0x4300}, {0x5000, 0x4500, true}}},
        RoundTripCase{
            "GapsBetweenImages", "", {{0x100, 0x4000}, {0x100, 0x40000}, {0, 0x50000}, {0x10, 0x60000}}},
        RoundTripCase{"ConsecutiveWholeRecords", "", {{0x4000, 0}, {0x8000, 0x4000}, {0x4000, 0xC000}}, true},
        RoundTripCase{"LargePage", "-l", {{0x20000, 0x20000, true}, {0x30001, 0x40000}}},
        RoundTripCase{"GiantPage", "-g", {{0x40000, 0}, {0x40000, 0x40000}}, true}),
    [](const auto &info) { return info.param.name; });

// Images whose last record carries a length below R: "-t" gives one file per
// image, each the image itself.
TEST(FexmoSplitRoundTripTest, ShortImageEndsSplitIntoTheImages) {
    // The default NUCLEUS record length, hard-coded here rather than derived from Geometry.
    constexpr std::uint32_t kR = 0x4000;
    TempDir dir;
    const std::vector<std::string> images = {PatternBytes(0x4123, 1), PatternBytes(0x10, 2),
                                             PatternBytes(0x7FFF, 3), PatternBytes(1, 4)};
    FlashImageBuilder builder(FileKind::Nucleus);
    std::uint32_t count = 0;
    std::uint32_t address = 0;
    for (const std::string &image : images) {
        // Each image is cut into kR-byte parts at consecutive record addresses. For example,
        // 0x4123 bytes gives records of 0x4000 and 0x123, and 0x7FFF bytes gives 0x4000 and
        // 0x3FFF. The short last length ends each image, so four files are expected.
        for (std::size_t offset = 0; offset < image.size(); offset += kR) {
            const std::string part = image.substr(offset, kR);
            builder.Record(address, static_cast<std::uint32_t>(part.size()), 0, part, kR);
            address += kR;
            ++count;
        }
    }
    // Words takes the NUCLEUS record count first and the WinMobile count second, matching Banner's
    // arguments.
    dir.WriteFile("crafted.bin", builder.Words(count, 0).Bytes());
    const ProgramResult run = RunFexmo(dir, {"-t", "crafted.bin"});
    EXPECT_EQ(run.status, 0);
    for (std::size_t k = 0; k < images.size(); ++k) {
        EXPECT_TRUE(Read(dir / ("temp" + std::to_string(k) + ".img")) == images[k]) << k;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "temp4.img"));
}

} // namespace
} // namespace vrdn::fexmo::testing
