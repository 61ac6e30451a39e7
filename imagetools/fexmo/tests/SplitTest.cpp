// "-t": NUCLEUS records back into image files, run as the user runs it.
#include "FexmoRun.h"
#include "flashimage/testing/FlashImageBuilder.h"
#include "flashimage/testing/Pattern.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vrdn::fexmo::testing {
namespace {

using flashimage::FileKind;
using flashimage::testing::FlashImageBuilder;
using flashimage::testing::PatternBytes;

// The default NUCLEUS record length, which Banner shows as "4000".
constexpr std::uint32_t R = 0x4000;

// Builds the text "-t" prints before any message. It must equal Fexmo's output byte for byte, and
// the record length is given as a hex string.
std::string Banner(std::uint32_t nucleus, std::uint32_t winMobile, const char *length = "4000") {
    char text[200];
    std::snprintf(
        text, sizeof(text),
        "\ngdwRecordLengh = 0x%s\n\nBin File format.\nNumber of Nucleus records = 0x%x\number of WM records "
        "= 0x%x\n",
        length, nucleus, winMobile);
    return text;
}

// Holds the options placed before "-t", the input bytes, the expected stdout, the expected
// temp0.img, temp1.img, … contents in order, and the exit status.
struct SplitCase {
    std::string name;
    std::vector<std::string> options;
    std::string input;
    std::string out;
    std::vector<std::string> images; // temp0.img, temp1.img, ...
    int status = 0;
};

// In ShortLengthEndsAnImage, a length of 0x10 ends the first image after 16 bytes, and a final
// length of 0 produces no third file. A length of 0x5000, above R, writes only R bytes and does
// not end the image. Bytes(15 + 2·12 + R + 5) cuts the file five bytes into the second record's
// data.
std::vector<SplitCase> Cases() {
    const std::string a = PatternBytes(R, 1);
    const std::string b = PatternBytes(R, 2);
    const std::string ffs = PatternBytes(0x21000, 3);
    return {
        {"NoRecordNoFile", {}, FlashImageBuilder(FileKind::Nucleus).Words(0, 4).Bytes(), Banner(0, 4), {}},
        {"FullRecordsRunOnInOneFile",
         {},
         FlashImageBuilder(FileKind::Nucleus).Words(2, 0).Record(0, R, 0, a).Record(0x8000, R, 0, b).Bytes(),
         Banner(2, 0),
         {a + b}},
        {"ShortLengthEndsAnImage",
         {},
         FlashImageBuilder(FileKind::Nucleus)
             .Words(3, 0)
             .Record(0, 0x10, 0, a)
             .Record(0x4000, R, 0, b)
             .Record(0x8000, 0, 0, a)
             .Bytes(),
         Banner(3, 0),
         {a.substr(0, 0x10), b}},
        {"LengthAboveTheRecordLengthWritesOneRecord",
         {},
         FlashImageBuilder(FileKind::Nucleus)
             .Words(2, 0)
             .Record(0, 0x5000, 0, a)
             .Record(R, 0x10, 0, b)
             .Bytes(),
         Banner(2, 0),
         {a + b.substr(0, 0x10)}},
        {"FileCutInsideARecordWritesWhatItHolds",
         {},
         FlashImageBuilder(FileKind::Nucleus)
             .Words(2, 0)
             .Record(0, R, 0, a)
             .Record(R, R, 0, b)
             .Bytes(15 + 2 * 12 + R + 5),
         Banner(2, 0),
         {a + b.substr(0, 5)}},
        {"FfsRecordsLargePage",
         {"-l"},
         FlashImageBuilder(FileKind::NucleusFfs).Words(1, 0).Record(0, 0x100, 0, ffs).Bytes(),
         Banner(1, 0, "21000"),
         {ffs.substr(0, 0x100)}},
        {"WinCeFileRefused",
         {},
         FlashImageBuilder(FileKind::WinMobile).Words(0, 0).Bytes(),
         "\ngdwRecordLengh = 0x4100\n\nError, invalid bin file format.",
         {},
         255},
    };
}

void PrintTo(const SplitCase &c, std::ostream *os) { *os << c.name; }

class FexmoSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(FexmoSplitTest, WritesOneFilePerImage) {
    const SplitCase &c = GetParam();
    TempDir dir;
    dir.WriteFile("in.bin", c.input);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"-t", "in.bin"});
    const ProgramResult run = RunFexmo(dir, args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    // The loop runs one index past the expected files, and that name must not exist.
    for (std::size_t k = 0; k <= c.images.size(); ++k) {
        const auto name = dir / ("temp" + std::to_string(k) + ".img");
        if (k == c.images.size()) {
            EXPECT_FALSE(std::filesystem::exists(name)) << name;
        } else {
            EXPECT_TRUE(Read(name) == c.images[k]) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, FexmoSplitTest, ::testing::ValuesIn(Cases()),
                         [](const auto &info) { return info.param.name; });

// When the input cannot be opened, nothing is printed at all, not even the banner.
TEST(FexmoSplitFileTest, InputThatCannotBeOpenedSaysNothing) {
    TempDir dir;
    const ProgramResult run = RunFexmo(dir, {"-t", "missing"});
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "");
}

TEST(FexmoSplitFileTest, ImageFileThatCannotBeCreated) {
    TempDir dir;
    dir.WriteFile("in.bin", FlashImageBuilder(FileKind::Nucleus).Words(1, 0).Record(0, R, 0, "", R).Bytes());
    // A directory at temp0.img makes the open fail after the banner has been printed.
    std::filesystem::create_directory(dir / "temp0.img");
    const ProgramResult run = RunFexmo(dir, {"-t", "in.bin"});
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, Banner(1, 0) + "Failed to open temp0.img for writing.\n");
}

// The split must not overwrite the file it reads.
TEST(FexmoSplitFileTest, InputNamedLikeAnImageFileIsNotOverwritten) {
    // Record 0's length of 0x10 ends the first image, so temp0.img is written with 16 bytes of
    // 0xFF. The next image would then go to temp1.img, which is the input itself.
    TempDir dir;
    const std::string input = FlashImageBuilder(FileKind::Nucleus)
                                  .Words(2, 0)
                                  .Record(0, 0x10, 0, "", R)
                                  .Record(R, R, 0, "", R)
                                  .Bytes();
    dir.WriteFile("temp1.img", input);
    const ProgramResult run = RunFexmo(dir, {"-t", "temp1.img"});
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, Banner(2, 0) + "\nError, the output file temp1.img is also an input file.");
    EXPECT_EQ(Read(dir / "temp1.img"), input);
    EXPECT_EQ(Read(dir / "temp0.img"), std::string(0x10, '\xFF'));
}

TEST(FexmoSplitFileTest, WriteErrorIsAFailure) {
    TempDir dir;
    dir.WriteFile("in.bin", FlashImageBuilder(FileKind::Nucleus).Words(1, 0).Record(0, R, 0, "", R).Bytes());
    // Room for the log, not for the image.
    const ProgramResult run = RunFexmo(dir, {"-t", "in.bin"}, {.fileSizeLimit = 0x1000});
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, Banner(1, 0) + "\nError, failed to write temp0.img");
}

// The image files are Fexmo's own: a link at one of their names is replaced,
// not written through, and a FIFO is refused rather than waited on.
TEST(FexmoSplitFileTest, ImageFileNameHeldByALinkOrAFifo) {
    TempDir outside;
    const auto target = outside.WriteFile("target", "keep");
    const std::string data = PatternBytes(0x10, 1);
    const std::string input = FlashImageBuilder(FileKind::Nucleus)
                                  .Words(2, 0)
                                  .Record(0, 0x10, 0, data, R)
                                  .Record(R, 0x10, 0, data, R)
                                  .Bytes();
    TempDir dir;
    dir.WriteFile("in.bin", input);
    // temp0.img is a link to an existing outside file, and temp1.img is a link to an outside path
    // that does not exist yet.
    std::filesystem::create_symlink(target, dir / "temp0.img");
    std::filesystem::create_symlink(outside / "new.img", dir / "temp1.img");
    ProgramResult run = RunFexmo(dir, {"-t", "in.bin"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, Banner(2, 0));
    for (const char *name : {"temp0.img", "temp1.img"}) {
        EXPECT_FALSE(std::filesystem::is_symlink(dir / name)) << name;
        EXPECT_EQ(Read(dir / name), data) << name;
    }
    EXPECT_EQ(Read(target), "keep");
    EXPECT_FALSE(std::filesystem::exists(outside / "new.img"));

    // With a FIFO at temp0.img, the open must fail rather than block. The 10-second limit and the
    // timedOut check catch a hang.
    std::filesystem::remove(dir / "temp0.img");
    ASSERT_EQ(::mkfifo((dir / "temp0.img").c_str(), 0600), 0);
    run = RunFexmo(dir, {"-t", "in.bin"}, {.limit = std::chrono::seconds(10)});
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, Banner(2, 0) + "Failed to open temp0.img for writing.\n");
}

} // namespace
} // namespace vrdn::fexmo::testing
