// DSP patch files compiled through libsorvind.so into the patch image.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "OtherNames.h"
#include "sorvind_sysparm.h"
#include "vrdn/testing/TempDir.h"

namespace {
using vrdn::testing::TempDir;

// The size of one patch half in the image file.
constexpr std::size_t kHalf = 24720;

// Reads a little-endian word. at() throws for a short image, so the test fails instead of reading
// past the end.
uint16_t Word(const std::string &bytes, std::size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes.at(at)) |
                                 (static_cast<uint8_t>(bytes.at(at + 1)) << 8));
}

// A sealed half XORs to 0, because the stored checksum cancels the rest of the half.
uint16_t XorOfHalf(const std::string &bytes, std::size_t half) {
    uint16_t sum = 0;
    for (std::size_t at = 0; at < kHalf; at += 2) {
        sum = static_cast<uint16_t>(sum ^ Word(bytes, half * kHalf + at));
    }
    return sum;
}

struct Outcome {
    int result = -1;
    std::string text;
    bool written = false;
    std::string image;
};

// Compiles patch files of a folder; second may be empty for none.
Outcome ParsePatch(const TempDir &dir, const std::string &first, const std::string &second = "") {
    // The old output is removed first, so written and image describe only this call.
    const std::string out = (dir / "patch.bin").string();
    std::filesystem::remove(out);
    char *text = nullptr;
    const std::string firstPath = (dir / first).string();
    const std::string secondPath = (dir / second).string();
    Outcome outcome;
    outcome.result = TOOL_ParseDspPatch(firstPath.c_str(), second.empty() ? nullptr : secondPath.c_str(),
                                        out.c_str(), &text);
    // A null report becomes an empty text.
    outcome.text = text != nullptr ? text : "";
    outcome.written = std::filesystem::exists(out);
    outcome.image = TempDir::ReadFile(out);
    return outcome;
}

// Upper-case hex without leading zeros, the same as "%0X" prints, since a 0 flag with no width
// pads nothing.
std::string Hex(uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

TEST(DspPatch, OneWriteGivesTheWholeImage) {
    TempDir dir;
    dir.WriteFile("a.txt", "WRITE INITONLY 0x5678 0x1234\n");
    const auto out = ParsePatch(dir, "a.txt");
    ASSERT_EQ(out.result, 0) << out.text;
    ASSERT_EQ(out.image.size(), 49440u);
    EXPECT_EQ(Word(out.image, 24576), 0x1234);
    EXPECT_EQ(Word(out.image, 24578), 0x5678);
    EXPECT_EQ(Word(out.image, 24712), 1);
    // The signature takes nine bytes and the rest of its 16-byte field stays zero.
    EXPECT_EQ(out.image.substr(24640, 16), std::string("PATCH2029\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(XorOfHalf(out.image, 0), 0);
    // With no second patch, the second half stays all zero.
    EXPECT_EQ(out.image.substr(kHalf), std::string(kHalf, '\0'));
    // Each message ends with its own line feed, and Add appends one more.
    EXPECT_EQ(out.text, "First Patch checksum = " + Hex(Word(out.image, 24716)) + "\n\n");
}

// The line after END would fail if it were read (wrong mode, wrong count), so this fixture also
// shows that END stops reading.
constexpr const char *kFixture = "PATCH_DATE 2024-05-01\n"
                                 "PATCH_REV R1.2\n"
                                 "PATCH_CHGLST CL12345\n"
                                 "PATCH_ENABLED 1\n"
                                 "DSP_CHGLST 0x12345\n"
                                 "PATCH_DESC 3 text\n"
                                 "PATCH_COMMAND 12\n"
                                 "WRITE INITONLY 0x5678 0x1234\n"
                                 "PRAM_WRITE INITONLY 0x0100 0xA5A5\n"
                                 "PRAM_WRITE INITONLY 0x0101 0x5A5A\n"
                                 "END\n"
                                 "WRITE nothing after END is read\n";

void ExpectFixtureHalf(const std::string &image, std::size_t half) {
    const std::size_t base = half * kHalf;
    EXPECT_EQ(Word(image, base + 0), 0xA5A5);
    EXPECT_EQ(Word(image, base + 2), 0x5A5A);
    EXPECT_EQ(Word(image, base + 12288), 0x0100);
    EXPECT_EQ(Word(image, base + 12290), 0x0101);
    EXPECT_EQ(Word(image, base + 24714), 2);
    EXPECT_EQ(Word(image, base + 24712), 1);
    // The value 0x12345 is read back as two words, low word first.
    EXPECT_EQ(Word(image, base + 24708), 0x2345);
    EXPECT_EQ(Word(image, base + 24710), 0x0001);
    EXPECT_EQ(Word(image, base + 24704), 1);
    EXPECT_EQ(image.substr(base + 24656, 16), std::string("2024-05-01\0\0\0\0\0\0", 16));
    EXPECT_EQ(image.substr(base + 24672, 5), std::string("R1.2\0", 5));
    EXPECT_EQ(image.substr(base + 24688, 8), std::string("CL12345\0", 8));
    EXPECT_EQ(XorOfHalf(image, half), 0);
}

TEST(DspPatch, FixtureFillsEveryField) {
    TempDir dir;
    dir.WriteFile("a.txt", kFixture);
    const auto out = ParsePatch(dir, "a.txt");
    ASSERT_EQ(out.result, 0) << out.text;
    ExpectFixtureHalf(out.image, 0);
}

// Both halves hold the same fields and checksum, which shows the second half's lists start again
// at entry zero.
TEST(DspPatch, SecondFileFillsTheSecondHalfFromEntryZero) {
    TempDir dir;
    dir.WriteFile("a.txt", kFixture);
    dir.WriteFile("b.txt", kFixture);
    const auto out = ParsePatch(dir, "a.txt", "b.txt");
    ASSERT_EQ(out.result, 0) << out.text;
    ExpectFixtureHalf(out.image, 0);
    ExpectFixtureHalf(out.image, 1);
    const std::string sum = Hex(Word(out.image, 24716));
    EXPECT_EQ(out.text, "First Patch checksum = " + sum + "\n\nSecond Patch checksum = " + sum + "\n\n");
}

TEST(DspPatch, LineForms) {
    TempDir dir;
    // Covers CRLF endings, quotes dropped as separators, a trailing "//" comment, and 15
    // characters, the longest text accepted.
    dir.WriteFile("crlf.txt", "PATCH_DATE \"15-characters-x\"\r\nWRITE INITONLY 1 2 // note\r\n");
    auto out = ParsePatch(dir, "crlf.txt");
    ASSERT_EQ(out.result, 0) << out.text;
    EXPECT_EQ(out.image.substr(24656, 16),
              std::string("15-characters-x") + '\0'); // 15 characters, quotes gone
    EXPECT_EQ(Word(out.image, 24576), 2);

    dir.WriteFile("inc/part.txt", "WRITE INITONLY 3 4\n");
    // The include path is found relative to the top file's folder. Its write comes first: data 4
    // at 24576, then 6 at 24580, and the count is 2.
    dir.WriteFile("top.txt", "#include \"inc/part.txt\"\nWRITE INITONLY 5 6\n");
    out = ParsePatch(dir, "top.txt");
    ASSERT_EQ(out.result, 0) << out.text;
    EXPECT_EQ(Word(out.image, 24576), 4);
    EXPECT_EQ(Word(out.image, 24580), 6);
    EXPECT_EQ(Word(out.image, 24712), 2);
}

TEST(DspPatch, LineProblems) {
    struct Case {
        const char *text;
        int line;
        const char *messages;
    };
    std::string seventeen;
    for (int i = 0; i < 17; ++i) {
        seventeen += "WRITE INITONLY 1 2\n";
    }
    const std::string manyTokens = "COMMENT a b c d e f g h i j k l m n o p q r s t\n";
    const Case cases[] = {
        {seventeen.c_str(), 17, "ERROR: Line 17, Token 2 -- \nToo many commands.\n\n"},
        {"PATCH_DATE 16-characters-xyz\n", 1, "ERROR: Line 1, Token 2 -- \nOut-of-range parameter.\n\n"},
        {manyTokens.c_str(), 1, "ERROR: Line 1 -- \nToo many tokens on line.\n\n"},
        {"WRITE ANYBAND 1 2\n", 1, "ERROR: Line 1, Token 2 -- \nUnrecognized parameter.\n\n"},
        {"WRITE INITONLY 0x10000 2\n", 1, "ERROR: Line 1, Token 3 -- \nOut-of-range parameter.\n\n"},
        {"WRITE INITONLY 1 zz\n", 1, "ERROR: Line 1, Token 4 -- \nUnrecognized parameter.\n\n"},
        {"WRITE INITONLY 1\n", 1,
         "ERROR: Line 1, Token 3 -- \nNumber of parameters for keyword is not 3.\n\n"},
        {"PATCH_DESC 24\n", 1, "ERROR: Line 1, Token 2 -- \nOut-of-range parameter.\n\n"},
        {"PATCH_COMMAND\n", 1, "ERROR: Line 1, Token 2 -- \nToo few parameters, minimum = 2.\n\n"},
        {"PATCH_ENABLED 0x10000\n", 1, "ERROR: Line 1, Token 2 -- \nOut-of-range parameter.\n\n"},
        {"\nwrite INITONLY 1 2\n", 2, "ERROR: Line 2, Token 1 -- \nBad Keyword.\n\n"},
        {"ERROR\n", 1, "ERROR: Line 1, Token 0 -- \nError keyword detected.\n\n"},
        {"#include \"missing.txt\"\n", 1,
         "ERROR: cannot open #include file\n\nERROR: Line 1 -- \n#include syntax error or file not found\n\n"
         "Did you remember to define the WSDIR env variable?\n\n"},
    };
    for (const Case &c : cases) {
        TempDir dir;
        dir.WriteFile("a.txt", c.text);
        const auto out = ParsePatch(dir, "a.txt");
        EXPECT_EQ(out.result, 1) << c.text;
        EXPECT_FALSE(out.written) << c.text;
        EXPECT_EQ(out.text, c.messages) << c.text;
    }
}

// The top file plus l1 to l8 needs nine levels, one too many; both the reader's message and the
// parser's appear.
TEST(DspPatch, IncludesNestEightLevelsAtMost) {
    TempDir dir;
    for (int level = 1; level <= 8; ++level) {
        dir.WriteFile("l" + std::to_string(level) + ".txt",
                      "#include \"l" + std::to_string(level + 1) + ".txt\"\n");
    }
    dir.WriteFile("l9.txt", "WRITE INITONLY 1 2\n");
    dir.WriteFile("top.txt", "#include \"l1.txt\"\n");
    const auto out = ParsePatch(dir, "top.txt");
    EXPECT_EQ(out.result, 1);
    EXPECT_NE(out.text.find("ERROR: #include files nested too deep\n"), std::string::npos) << out.text;
    EXPECT_NE(out.text.find("#include files nested too deep\n\nMax depth is 8\n"), std::string::npos)
        << out.text;

    // With l7 holding the write, the chain is the top file plus seven includes, which is accepted.
    dir.WriteFile("l7.txt", "WRITE INITONLY 1 2\n"); // seven levels below the top file are fine
    EXPECT_EQ(ParsePatch(dir, "top.txt").result, 0);
}

TEST(DspPatch, FileProblems) {
    TempDir dir;
    dir.WriteFile("good.txt", "WRITE INITONLY 1 2\n");
    dir.WriteFile("bad.txt", "WRITE INITONLY 1\n");

    auto out = ParsePatch(dir, "missing.txt");
    EXPECT_EQ(out.result, 201);
    EXPECT_FALSE(out.written);
    EXPECT_EQ(out.text, "ERROR: cannot open patch file " + (dir / "missing.txt").string() + "\n");

    // A missing or failing second patch leaves an output file that exists but is empty.
    out = ParsePatch(dir, "good.txt", "missing.txt");
    EXPECT_EQ(out.result, 201);
    EXPECT_TRUE(out.written);
    EXPECT_TRUE(out.image.empty());

    out = ParsePatch(dir, "good.txt", "bad.txt");
    EXPECT_EQ(out.result, 1);
    EXPECT_TRUE(out.written);
    EXPECT_TRUE(out.image.empty());

    std::filesystem::create_directory(dir / "folder.txt");
    EXPECT_EQ(ParsePatch(dir, "folder.txt").result, 201);
    ASSERT_EQ(::mkfifo((dir / "fifo.txt").c_str(), 0600), 0);
    // A folder and a FIFO are refused as patch files with 201, without blocking.
    EXPECT_EQ(ParsePatch(dir, "fifo.txt").result, 201); // never waits on a FIFO

    char *text = nullptr;
    const std::string good = (dir / "good.txt").string();
    const std::string noFolder = (dir / "none" / "patch.bin").string();
    EXPECT_EQ(TOOL_ParseDspPatch(good.c_str(), nullptr, noFolder.c_str(), &text), 202);
    ASSERT_NE(text, nullptr);
    // The create error comes after the first checksum line, so the first patch was compiled before
    // the output was created.
    EXPECT_EQ(std::string(text).find("ERROR: cannot create output file"),
              std::string("First Patch checksum = ").size() + 5);
    // A null first path gives 200 and no report text.
    EXPECT_EQ(TOOL_ParseDspPatch(nullptr, nullptr, noFolder.c_str(), &text), 200);
    EXPECT_EQ(text, nullptr);
}

// The output is created between the two patches: one that is either patch,
// whatever name reaches it, is refused first, and both patches stay whole.
TEST(DspPatch, RefusesAnOutputThatIsAPatch) {
    TempDir dir;
    const std::string first = dir.WriteFile("a.txt", kFixture).string();
    const std::string second = dir.WriteFile("b.txt", kFixture).string();
    for (const std::string &patch : {first, second}) {
        const std::string name = std::filesystem::path(patch).filename().string();
        for (const auto &[kind, output] : sysparm_test::OtherNamesOf(dir.Path(), name)) {
            dir.WriteFile("a.txt", kFixture); // in place: the links stay
            dir.WriteFile("b.txt", kFixture);
            char *text = nullptr;
            EXPECT_EQ(TOOL_ParseDspPatch(first.c_str(), second.c_str(), output.c_str(), &text), 202)
                << name << " " << kind;
            const std::string said = text != nullptr ? text : "";
            EXPECT_EQ(said, "ERROR: output file " + output.string() + " is the patch file " + patch + "\n")
                << name << " " << kind;
            // Both patches keep their text, which shows the refusal happens before the output is
            // opened for writing.
            EXPECT_EQ(TempDir::ReadFile(first), kFixture) << name << " " << kind;
            EXPECT_EQ(TempDir::ReadFile(second), kFixture) << name << " " << kind;
        }
    }
}

TEST(DspPatch, PramWritesFillTheirList) {
    TempDir dir;
    std::string text;
    // 6145 PRAM_WRITE lines, one more than the list holds, so the last line fails at token 2.
    for (int i = 0; i < 6145; ++i) {
        text += "PRAM_WRITE INITONLY " + std::to_string(i) + " 7\n";
    }
    dir.WriteFile("a.txt", text);
    const auto out = ParsePatch(dir, "a.txt");
    EXPECT_EQ(out.result, 1);
    EXPECT_NE(out.text.find("ERROR: Line 6145, Token 2 -- \nToo many commands.\n"), std::string::npos);
}
} // namespace
