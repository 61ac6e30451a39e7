// Dunmarl on crafted AIF files: the bytes of every image, the report.
#include "DunmarlRun.h"
#include "flashimage/testing/Pattern.h"

#include <gtest/gtest.h>

#include <map>

namespace vrdn::dunmarl::testing {
namespace {

using flashimage::testing::PatternBytes;

const std::string kRoot = PatternBytes(0x18, 1); // code 0x10 + data 0x08 at base 0x1000
// kA is 0x10 bytes, kB is 4 and kRootData is 8; the expected reports and zero fills below are
// computed from these sizes.
const std::string kA = PatternBytes(0x10, 2);
const std::string kB = PatternBytes(0x4, 3);
const std::string kRootData = PatternBytes(0x8, 4);

// Every case shares one root of 0x10 code plus 0x8 data, so the root ends at 0x1018 when based at
// 0x1000. Only the first 0x18 bytes of rootData, kRoot, may reach an output.
AifBuilder Aif(std::vector<AifRegion> regions) {
    AifBuilder aif;
    aif.codeSize = 0x10;
    aif.dataSize = 0x8;
    aif.rootData = kRoot + PatternBytes(0x20, 9); // bytes behind the root data are not root data
    aif.regions = std::move(regions);
    return aif;
}

// One run: the AIF to feed in, the options after the input name, the exact standard output, and
// the exact contents of each output file.
struct DumpCase {
    std::string name;
    AifBuilder aif;
    std::vector<std::string> options;
    std::string out;
    std::map<std::string, std::string> files; // every file written
};

// Lets gtest show a failing case by its name rather than by its bytes.
void PrintTo(const DumpCase &c, std::ostream *os) { *os << c.name; }

std::vector<DumpCase> Cases() {
    // The regions are chained B then A but are written in load-address order. The root ends at
    // 0x1018, so 8 zero bytes reach A at 0x1020; A ends at 0x1030, so 0x10 zero bytes reach B at
    // 0x1040.
    const AifBuilder twoRegions = Aif({{"B", 0x1040, kB}, {"A", 0x1020, kA}});
    // With -m or -p, ROOT-DATA's bytes are expected in image.img beside the root, and A and B in
    // files of their own.
    const AifBuilder multi = Aif({{"ROOT-DATA", 0x1020, kRootData}, {"A", 0x2000, kA}, {"B", 0x3000, kB}});
    const std::string multiOut = RootReport(multi) + RegionReport("ROOT-DATA", 8, 0x1020) +
                                 RegionReport("A", 0x10, 0x2000) + RegionReport("B", 4, 0x3000);
    // LOW at 0x800 lies below the root's base, so it comes first in both the report and the image.
    const AifBuilder below = Aif({{"LOW", 0x800, kA}});
    // An empty region prints no report block. The root is filled only up to E's 0x1100, and A then
    // follows at once rather than at 0x1200.
    const AifBuilder emptyMiddle = Aif({{"E", 0x1100, ""}, {"A", 0x1200, kA}, {"B", 0x1300, kB}});
    // E at 0x1100 comes after A, which ends at 0x1030. Without -p, A gets no fill; with -p,
    // image_A.img is filled up to 0x1100.
    const AifBuilder emptyLast = Aif({{"E", 0x1100, ""}, {"A", 0x1020, kA}});
    AifBuilder rootOnly = Aif({});
    rootOnly.codeSize = 0x10;
    rootOnly.dataSize = 0;
    const std::string root16 = kRoot.substr(0, 0x10);
    // 32 characters leave no terminating NUL in the name, so the report and the file name keep
    // only the first 31.
    const std::string longName(32, 'N');
    // With -s each file starts with a load address and a byte count; for LOW these are 0x800 and
    // 0x10 + 0x7F0 + 0x18 = 0x818, reaching 0x1018. Two -s options write no header, and of -m and
    // -p the later one wins.
    return {
        {"SingleImageInLoadOrderWithGapsFilled",
         twoRegions,
         {},
         RootReport(twoRegions) + RegionReport("A", 0x10, 0x1020) + RegionReport("B", 4, 0x1040),
         {{"image.img", kRoot + Zeros(8) + kA + Zeros(0x10) + kB}}},
        {"RootAloneCountsCodeAndDataOnly", rootOnly, {}, RootReport(rootOnly), {{"image.img", root16}}},
        {"MultiWithoutFilling",
         multi,
         {"-m"},
         multiOut,
         {{"image.img", kRoot + kRootData}, {"image_A.img", kA}, {"image_B.img", kB}}},
        {"MultiWithFilling",
         multi,
         {"-p"},
         multiOut,
         {{"image.img", kRoot + Zeros(8) + kRootData + Zeros(0x2000 - 0x1028)},
          {"image_A.img", kA + Zeros(0x3000 - 0x2010)},
          {"image_B.img", kB}}},
        {"LaterOfMAndPWins",
         multi,
         {"-m", "-p"},
         multiOut,
         {{"image.img", kRoot + Zeros(8) + kRootData + Zeros(0x2000 - 0x1028)},
          {"image_A.img", kA + Zeros(0x3000 - 0x2010)},
          {"image_B.img", kB}}},
        {"LaterOfPAndMWins",
         multi,
         {"-p", "-m"},
         multiOut,
         {{"image.img", kRoot + kRootData}, {"image_A.img", kA}, {"image_B.img", kB}}},
        {"DownloadHeaderOfTheLowestRegion",
         below,
         {"-s"},
         RegionReport("LOW", 0x10, 0x800) + RootReport(below),
         {{"image.img", Word(0x800) + Word(0x10 + 0x7F0 + 0x18) + kA + Zeros(0x1000 - 0x810) + kRoot}}},
        {"DownloadHeadersInMultiFiles",
         multi,
         {"-m", "-s"},
         multiOut,
         {{"image.img", Word(0x1000) + Word(0x20) + kRoot + kRootData},
          {"image_A.img", Word(0x2000) + Word(0x10) + kA},
          {"image_B.img", Word(0x3000) + Word(4) + kB}}},
        {"RegionHeaderSizeLeavesTheFillingOut",
         multi,
         {"-s", "-p"},
         multiOut,
         {{"image.img", Word(0x1000) + Word(0x1000) + kRoot + Zeros(8) + kRootData + Zeros(0x2000 - 0x1028)},
          {"image_A.img", Word(0x2000) + Word(0x10) + kA + Zeros(0x3000 - 0x2010)},
          {"image_B.img", Word(0x3000) + Word(4) + kB}}},
        {"TwoDownloadHeaderOptionsWriteNone",
         twoRegions,
         {"-s", "-s"},
         RootReport(twoRegions) + RegionReport("A", 0x10, 0x1020) + RegionReport("B", 4, 0x1040),
         {{"image.img", kRoot + Zeros(8) + kA + Zeros(0x10) + kB}}},
        {"EmptyRegionStopsTheFillingAtItsAddress",
         emptyMiddle,
         {},
         RootReport(emptyMiddle) + RegionReport("A", 0x10, 0x1200) + RegionReport("B", 4, 0x1300),
         {{"image.img", kRoot + Zeros(0x1100 - 0x1018) + kA + Zeros(0x1300 - 0x1210) + kB}}},
        {"EmptyLastRegionLeavesTheOneBeforeUnfilled",
         emptyLast,
         {},
         RootReport(emptyLast) + RegionReport("A", 0x10, 0x1020),
         {{"image.img", kRoot + Zeros(8) + kA}}},
        {"EmptyLastRegionStillFillsInP",
         emptyLast,
         {"-p"},
         RootReport(emptyLast) + RegionReport("A", 0x10, 0x1020),
         {{"image.img", kRoot + Zeros(8)}, {"image_A.img", kA + Zeros(0x1100 - 0x1030)}}},
        {"OverlappingRegionsAreNotFilled",
         Aif({{"A", 0x1010, kA}}),
         {},
         RootReport(Aif({})) + RegionReport("A", 0x10, 0x1010),
         {{"image.img", kRoot + kA}}},
        {"RegionEndingAtTheTopOfTheAddressSpace",
         Aif({{"TOP", 0xFFFFFFF0, kA}}),
         {"-m"},
         RootReport(Aif({})) + RegionReport("TOP", 0x10, 0xFFFFFFF0),
         {{"image.img", kRoot}, {"image_TOP.img", kA}}},
        {"AnyRegionNamedRootGetsTheRootLines",
         Aif({{"ROOT", 0x2000, kB}}),
         {},
         RootReport(Aif({})) + RootReport(Aif({})),
         {{"image.img", kRoot + Zeros(0x2000 - 0x1018) + kB}}},
        {"EqualAddressesKeepChainOrder",
         Aif({{"X", 0x1000, kB}, {"Y", 0x1000, kA}}),
         {"-m"},
         RootReport(Aif({})) + RegionReport("X", 4, 0x1000) + RegionReport("Y", 0x10, 0x1000),
         {{"image.img", kRoot}, {"image_X.img", kB}, {"image_Y.img", kA}}},
        {"NameWithoutNulIsCutAt31",
         Aif({{longName, 0x2000, kB}}),
         {"-m"},
         RootReport(Aif({})) + RegionReport(longName.substr(0, 31), 4, 0x2000),
         {{"image.img", kRoot}, {"image_" + longName.substr(0, 31) + ".img", kB}}},
    };
}

class DunmarlTest : public ::testing::TestWithParam<DumpCase> {};

TEST_P(DunmarlTest, WritesTheImagesAndTheReport) {
    const DumpCase &c = GetParam();
    TempDir dir;
    // Kept so the test can check afterwards that the program left the input unchanged.
    const std::string input = c.aif.Bytes();
    dir.WriteFile("image.aif", input);
    std::vector<std::string> args{"image.aif"};
    // The input name comes first, then the case's options in order, since the order of -m, -p and
    // -s changes the result.
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ProgramResult run = RunDunmarl(dir, args);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    std::set<std::string> expected{"image.aif"};
    for (const auto &[name, bytes] : c.files) {
        expected.insert(name);
        // Compared with == so that a failure prints the two sizes instead of the full byte
        // strings.
        EXPECT_TRUE(Read(dir / name) == bytes)
            << name << ": " << Read(dir / name).size() << " bytes, expected " << bytes.size();
    }
    // No file may appear beyond the input and the expected outputs.
    EXPECT_EQ(FilesIn(dir), expected);
    EXPECT_EQ(Read(dir / "image.aif"), input);
}

// Case names become test names, so they must stay unique and be made only of letters and digits.
INSTANTIATE_TEST_SUITE_P(Images, DunmarlTest, ::testing::ValuesIn(Cases()),
                         [](const auto &info) { return info.param.name; });

struct NameCase {
    std::string input;
    std::string mainImage;
    std::string regionImage;
};

void PrintTo(const NameCase &c, std::ostream *os) { *os << c.input; }

class DunmarlOutputNameTest : public ::testing::TestWithParam<NameCase> {};

// Outputs go beside the input: its name up to the last dot, then ".img".
TEST_P(DunmarlOutputNameTest, NamesFollowTheInput) {
    TempDir dir;
    // A folder whose name has a dot checks that only the file name's last dot is cut; for example,
    // dir.x/boot becomes dir.x/boot.img.
    std::filesystem::create_directories(dir / "dir.x");
    // R at 0x2000 is split off with -m, so the main image holds only the 0x18 root bytes.
    dir.WriteFile(GetParam().input, Aif({{"R", 0x2000, kB}}).Bytes());
    const ProgramResult run = RunDunmarl(dir, {GetParam().input, "-m"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Read(dir / GetParam().mainImage), kRoot);
    EXPECT_EQ(Read(dir / GetParam().regionImage), kB);
}

// An input named just .aif leaves an empty stem, which gives .img and _R.img.
INSTANTIATE_TEST_SUITE_P(Inputs, DunmarlOutputNameTest,
                         ::testing::Values(NameCase{"boot", "boot.img", "boot_R.img"},
                                           NameCase{"a.b.aif", "a.b.img", "a.b_R.img"},
                                           NameCase{"dir.x/a.b.aif", "dir.x/a.b.img", "dir.x/a.b_R.img"},
                                           NameCase{"dir.x/boot", "dir.x/boot.img", "dir.x/boot_R.img"},
                                           NameCase{"dir.x/.aif", "dir.x/.img", "dir.x/_R.img"}));

} // namespace
} // namespace vrdn::dunmarl::testing
