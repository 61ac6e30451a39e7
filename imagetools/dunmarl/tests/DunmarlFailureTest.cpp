// Dunmarl's usage and failures: the report, the failure line, the exit status
// (the failure number modulo 256) and what stays on disk.
#include "DunmarlRun.h"
#include "flashimage/testing/Pattern.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vrdn::dunmarl::testing {
namespace {

using flashimage::testing::PatternBytes;

// Must match PrintUsage byte for byte, trailing space on the first line included, with the program
// name reduced to "dunmarl".
const std::string kUsage =
    "Usage: dunmarl AIF_File [-m | -p] [-s] \n"
    "       '-m' is optional, which is used to dump multiple image files without\n            patching 0's\n"
    "       '-p' is optional, which is used to dump multiple image files with 0's\n"
    "            patched to the beginning of the following region\n"
    "       '-s' is optional, which is used to prepare images for downloading with\n"
    "            chipsets support neutral format images\n"
    "       A single image is created by default\n";

// The root holds 0x10 code and 0x8 data bytes, 0x18 in all, so it covers image base 0x1000 up to
// 0x1018.
AifBuilder Aif(std::vector<AifRegion> regions) {
    AifBuilder aif;
    aif.codeSize = 0x10;
    aif.dataSize = 0x8;
    aif.rootData = PatternBytes(0x18, 1);
    aif.regions = std::move(regions);
    return aif;
}

// The tool prints this on stdout; tests compare only its end when region reports may come first.
std::string FailureLine(int number) { return "\nError occured at line " + std::to_string(number) + "\n"; }

// No arguments give status 1, and a bad later argument gives 2. Each time only the usage text is
// printed, on stderr, and no file besides the input appears.
TEST(DunmarlUsageTest, NoArgumentOrBadOption) {
    TempDir dir;
    dir.WriteFile("image.aif", Aif({}).Bytes());
    ProgramResult run = RunDunmarl(dir, {});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, kUsage);
    EXPECT_EQ(run.out, "");
    // "-S" fails because options are case-sensitive, and a repeated "image.aif" fails because only
    // argv[1] is the path.
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"image.aif", "-x"}, std::vector<std::string>{"image.aif", "-m", "-S"},
          std::vector<std::string>{"image.aif", "image.aif"}}) {
        run = RunDunmarl(dir, args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, kUsage);
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(FilesIn(dir), std::set<std::string>{"image.aif"});
}

// One failing run: input bytes, options after "image.aif", the expected failure number, stderr
// text and what image.img holds afterwards.
struct FailureCase {
    std::string name;
    std::string input; // bytes of image.aif
    std::vector<std::string> options;
    int number;
    std::string err;
    std::string mainImage; // what image.img holds after the failure
};

// What image.img holds before each run: a failure before the data is written
// leaves it so.
const std::string kEarlier = "an image made earlier";

// Lets gtest print a parameter by its case name rather than by its raw bytes.
void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.name; }

// Failure numbers group by stage: 220 for the header and root, 274 for the region chain, 317 for
// ROOT-DATA placement and 405 for region image files. The last two cases fail after data was
// written. With -m, a ROOT-DATA right after the root is already in image.img. With -p, the root is
// already padded with zeros up to 0x2000.
std::vector<FailureCase> Cases() {
    // The second header's next offset leads back to the first, so the chain never reaches a zero.
    AifBuilder loop = Aif({{"A", 0x2000, "a"}, {"B", 0x3000, "b"}});
    loop.lastPointsTo = 0;
    AifBuilder self = Aif({{"A", 0x2000, "a"}});
    self.lastPointsTo = 0;
    AifBuilder pastEnd = Aif({});
    // 0x1000 lies far past the 152-byte file, so the first region header cannot be read.
    pastEnd.firstOffset = 0x1000;
    AifBuilder insideLastHeader = Aif({});
    // The file is 128 + 0x18 bytes long, so a header starting 20 bytes before its end has only 20
    // of its 44 bytes.
    insideLastHeader.firstOffset = 128 + 0x18 - 20;
    AifBuilder rootPastEnd = Aif({});
    // The root claims 0x10 + 0x9 = 0x19 bytes, but only 0x18 follow the header.
    rootPastEnd.dataSize = 0x9;
    AifBuilder rootSumWraps = Aif({});
    // 0xFFFFFFF0 + 0x28 wrapped to 32 bits is 0x18, which would fit the file. The case expects
    // "past the end", so the sum must not wrap.
    rootSumWraps.codeSize = 0xFFFFFFF0;
    rootSumWraps.dataSize = 0x28;
    AifBuilder rootWraps = Aif({});
    // 0xFFFFFFF0 + 0x18 root bytes passes 2^32, so the root's end address wraps.
    rootWraps.imageBase = 0xFFFFFFF0;
    // Each region's end wraps to a low address: without the check every gap
    // behind it asks for up to 2 GiB of zeros.
    std::vector<AifRegion> wrapping;
    for (std::uint32_t i = 0; i < 5; ++i) {
        // Each region declares 0x80000010 bytes but holds one; for W0, 0x7FFFFFFF + 0x80000010 =
        // 0x10000000F wraps to 0xF. The case expects the past-the-end report.
        wrapping.emplace_back("W" + std::to_string(i), 0x7FFFFFFF + i * 0x10, "w", 0x80000010);
    }
    const std::string pastTheEnd = "image.aif: region runs past the end of the file\n";
    const std::string wraps = "image.aif: region load address and size wrap\n";
    const std::string misplaced = "The ROOT-DATA area is not immediately after ROOT area.\n"
                                  "Check the scatter load configuration file for possible errors.\n";
    return {
        {"HeaderCutShort",
         Aif({}).Bytes().substr(0, 100),
         {},
         220,
         "image.aif: unexpected end of file\n",
         kEarlier},
        {"RegionHeaderPastTheEnd", pastEnd.Bytes(), {}, 274, "image.aif: unexpected end of file\n", kEarlier},
        {"RegionHeaderCutShort",
         insideLastHeader.Bytes(),
         {},
         274,
         "image.aif: unexpected end of file\n",
         kEarlier},
        {"RootPastTheEnd", rootPastEnd.Bytes(), {}, 220, pastTheEnd, kEarlier},
        {"RootSizesWrap", rootSumWraps.Bytes(), {}, 220, pastTheEnd, kEarlier},
        {"RootEndWraps", rootWraps.Bytes(), {"-s"}, 220, wraps, kEarlier},
        {"RegionCutShortByTheEndOfTheFile",
         Aif({{"A", 0x1400, "b"}, {"CUT", 0x1100, "a", 0x100}}).Bytes(),
         {},
         274,
         pastTheEnd,
         kEarlier},
        {"RegionEndWraps",
         Aif({{"A", 0xFFFFFFF8, std::string(0x10, 'a')}}).Bytes(),
         {"-p"},
         274,
         wraps,
         kEarlier},
        {"RegionEndsWrapIntoHugeGaps", Aif(wrapping).Bytes(), {}, 274, pastTheEnd, kEarlier},
        {"ChainBackToAnEarlierHeader",
         loop.Bytes(),
         {},
         274,
         "image.aif: region header chain loops\n",
         kEarlier},
        {"ChainBackToItself", self.Bytes(), {"-s"}, 274, "image.aif: region header chain loops\n", kEarlier},
        {"RootDataNotBehindRoot",
         Aif({{"A", 0x1018, "a"}, {"ROOT-DATA", 0x1020, "d"}}).Bytes(),
         {"-s"},
         317,
         misplaced,
         kEarlier},
        {"RootLastWhileRootDataExists",
         Aif({{"ROOT-DATA", 0x800, "d"}}).Bytes(),
         {},
         317,
         misplaced,
         kEarlier},
        {"RegionNameLeavingTheFolder",
         Aif({{"ROOT-DATA", 0x1018, "d"}, {"../evil", 0x2000, "e"}}).Bytes(),
         {"-m"},
         405,
         "image_../evil.img: region name is not a plain file name\n",
         PatternBytes(0x18, 1) + "d"},
        {"RegionNameWithASlash",
         Aif({{"sub/x", 0x2000, "e"}}).Bytes(),
         {"-p"},
         405,
         "image_sub/x.img: region name is not a plain file name\n",
         PatternBytes(0x18, 1) + Zeros(0x2000 - 0x1018)},
    };
}

class DunmarlFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DunmarlFailureTest, ReportsTheFailureNumber) {
    const FailureCase &c = GetParam();
    TempDir dir;
    dir.WriteFile("image.aif", c.input);
    // Seeding image.img tells whether a failure came before the main image was written or after.
    dir.WriteFile("image.img", kEarlier);
    // An empty image_sub folder lets the "sub/x" case show that nothing was created inside it.
    std::filesystem::create_directory(dir / "image_sub");
    std::vector<std::string> args{"image.aif"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ProgramResult run = RunDunmarl(dir, args);
    // A process status keeps only the low byte of the failure number; 274 becomes 18.
    EXPECT_EQ(run.status, c.number % 256);
    EXPECT_TRUE(run.out.ends_with(FailureLine(c.number))) << run.out;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(Read(dir / "image.img"), c.mainImage);
    EXPECT_FALSE(std::filesystem::exists(dir.Path().parent_path() / "evil.img"));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "image_sub"));
    // The input must stay byte for byte unchanged after any failure.
    EXPECT_EQ(Read(dir / "image.aif"), c.input);
}

INSTANTIATE_TEST_SUITE_P(Files, DunmarlFailureTest, ::testing::ValuesIn(Cases()),
                         [](const auto &info) { return info.param.name; });

// The image is made only from an input that reads as an AIF file: a mistyped
// name, a cut file or an option in the file's place leave an image of that
// name as it was, and make none where there was none.
TEST(DunmarlFileFailureTest, InputThatCannotBeReadLeavesTheImageAlone) {
    // "--help" stands where the path goes, so it is taken as a missing file rather than as an
    // option.
    const struct {
        const char *input;
        const char *image;
        int number;
        const char *err;
    } cases[] = {
        {"missing.aif", "missing.img", 208, "missing.aif: No such file or directory\n"},
        {"short.aif", "short.img", 220, "short.aif: unexpected end of file\n"},
        {"--help", "--help.img", 208, "--help: No such file or directory\n"},
    };
    for (const auto &c : cases) {
        // Each input runs once with no image of its name and once with kEarlier planted there.
        for (const bool planted : {false, true}) {
            TempDir dir;
            dir.WriteFile("short.aif", Aif({}).Bytes().substr(0, 100));
            if (planted) {
                dir.WriteFile(c.image, kEarlier);
            }
            const ProgramResult run = RunDunmarl(dir, {c.input});
            EXPECT_EQ(run.status, c.number % 256) << c.input;
            EXPECT_EQ(run.out, FailureLine(c.number)) << c.input;
            EXPECT_EQ(run.err, c.err) << c.input;
            if (planted) {
                EXPECT_EQ(Read(dir / c.image), kEarlier) << c.input;
            } else {
                EXPECT_FALSE(std::filesystem::exists(dir / c.image)) << c.input;
            }
        }
    }
}

// Region image names come from the file: a link planted at one must not lead
// the data outside the folder, nor a FIFO hold the run.
TEST(DunmarlFileFailureTest, RegionImageNameHeldByALinkOrAFifo) {
    // Link targets live in a separate folder, so any write through a link would show in "target"
    // or "new.img".
    TempDir outside;
    const auto target = outside.WriteFile("target", "keep");
    const struct {
        const char *name;
        std::function<void(const std::filesystem::path &)> plant;
        const char *err;
    } cases[] = {
        {"Link", [&](const auto &at) { std::filesystem::create_symlink(target, at); },
         "image_A.img: Too many levels of symbolic links\n"},
        {"LinkToNothing", [&](const auto &at) { std::filesystem::create_symlink(outside / "new.img", at); },
         "image_A.img: Too many levels of symbolic links\n"},
        {"Fifo", [](const auto &at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
         "image_A.img: Invalid argument\n"},
    };
    for (const auto &c : cases) {
        // Both multi modes write region images, so each planted object is tried under -m and under
        // -p.
        for (const char *mode : {"-m", "-p"}) {
            TempDir dir;
            dir.WriteFile("image.aif", Aif({{"A", 0x2000, "a"}}).Bytes());
            c.plant(dir / "image_A.img");
            // With the 10-second limit, a run blocked on the FIFO shows as timedOut instead of
            // hanging the suite.
            const ProgramResult run =
                RunDunmarl(dir, {"image.aif", mode}, {.limit = std::chrono::seconds(10)});
            EXPECT_FALSE(run.timedOut) << c.name << mode;
            EXPECT_EQ(run.status, 405 % 256) << c.name << mode;
            EXPECT_TRUE(run.out.ends_with(FailureLine(405))) << c.name << mode;
            EXPECT_EQ(run.err, c.err) << c.name << mode;
            EXPECT_EQ(Read(target), "keep") << c.name << mode;
            EXPECT_FALSE(std::filesystem::exists(outside / "new.img")) << c.name << mode;
        }
    }
}

// What is not a regular file reads as no header; a FIFO must not hang the open.
TEST(DunmarlFileFailureTest, StreamErrorReadingTheHeader) {
    // Neither fails at 208. Both end at 220 with the system error text, reported while the header
    // is read.
    TempDir dir;
    std::filesystem::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    for (const auto &[name, text] : {std::pair{"folder", "Is a directory"}, {"fifo", "Invalid argument"}}) {
        const ProgramResult run = RunDunmarl(dir, {name});
        EXPECT_EQ(run.status, 220) << name;
        EXPECT_EQ(run.out, FailureLine(220));
        EXPECT_EQ(run.err, std::string(name) + ": " + text + "\n");
    }
}

// The main image is created before the input is read: it must never be the input.
TEST(DunmarlFileFailureTest, InputThatNamesItsOwnMainImage) {
    // The main image name is derived from the input, so "image.img" names itself; the run stops at
    // 198 and leaves its bytes alone.
    TempDir dir;
    const std::string input = Aif({}).Bytes();
    dir.WriteFile("image.img", input);
    const ProgramResult run = RunDunmarl(dir, {"image.img"});
    EXPECT_EQ(run.status, 198);
    EXPECT_EQ(run.out, FailureLine(198));
    EXPECT_EQ(run.err, "image.img: the image file would replace the AIF file\n");
    EXPECT_EQ(Read(dir / "image.img"), input);
}

// A folder in the main image's place makes its creation fail at 198.
TEST(DunmarlFileFailureTest, MainImageThatCannotBeCreated) {
    TempDir dir;
    dir.WriteFile("image.aif", Aif({}).Bytes());
    std::filesystem::create_directory(dir / "image.img");
    const ProgramResult run = RunDunmarl(dir, {"image.aif"});
    EXPECT_EQ(run.status, 198);
    EXPECT_EQ(run.err, "image.img: Is a directory\n");
    EXPECT_EQ(run.out, FailureLine(198));
}

// A folder blocks region A's image, so the run stops at 405 before B's image exists.
TEST(DunmarlFileFailureTest, RegionImageThatCannotBeCreatedOrIsTheInput) {
    TempDir dir;
    const std::string input = Aif({{"A", 0x2000, "a"}, {"B", 0x3000, "b"}}).Bytes();
    dir.WriteFile("image.aif", input);
    std::filesystem::create_directory(dir / "image_A.img");
    ProgramResult run = RunDunmarl(dir, {"image.aif", "-m"});
    EXPECT_EQ(run.status, 405 % 256);
    EXPECT_EQ(run.err, "image_A.img: Is a directory\n");
    EXPECT_TRUE(run.out.ends_with(FailureLine(405)));
    EXPECT_FALSE(std::filesystem::exists(dir / "image_B.img"));

    // The folder is swapped for a link back to the input, which must be refused without changing
    // the input.
    std::filesystem::remove(dir / "image_A.img");
    std::filesystem::create_symlink(dir / "image.aif", dir / "image_A.img");
    run = RunDunmarl(dir, {"image.aif", "-m"});
    EXPECT_EQ(run.status, 405 % 256);
    EXPECT_EQ(run.err, "image_A.img: the image file would replace the AIF file\n");
    EXPECT_EQ(Read(dir / "image.aif"), input);
}

TEST(DunmarlFileFailureTest, WriteErrorsNameTheTarget) {
    TempDir dir;
    // Data that fits the stream buffer fails only when the image is closed.
    dir.WriteFile("small.aif", Aif({}).Bytes());
    // /dev/full fails every write with "No space left on device". Here the 152 buffered bytes
    // reach it only when the image is closed, at 111.
    std::filesystem::create_symlink("/dev/full", dir / "small.img");
    ProgramResult run = RunDunmarl(dir, {"small.aif"});
    EXPECT_EQ(run.status, 111);
    EXPECT_EQ(run.err, "small.img: No space left on device\n");
    EXPECT_TRUE(run.out.ends_with(FailureLine(111)));

    // A large gap fails while it is being filled.
    dir.WriteFile("gap.aif", Aif({{"A", 0x201000, "a"}}).Bytes());
    std::filesystem::create_symlink("/dev/full", dir / "gap.img");
    // A load address of 0x201000 leaves a gap of 0x201000 - 0x1018 = 0x1FFFE8 zero bytes, more
    // than a buffer holds, so the fill fails at 464.
    run = RunDunmarl(dir, {"gap.aif"});
    // 464 % 256 = 208, the same status as a missing input, so only the failure line tells the two
    // apart.
    EXPECT_EQ(run.status, 464 % 256);
    EXPECT_EQ(run.err, "gap.img: No space left on device\n");
    EXPECT_TRUE(run.out.ends_with(FailureLine(464)));
}

} // namespace
} // namespace vrdn::dunmarl::testing
