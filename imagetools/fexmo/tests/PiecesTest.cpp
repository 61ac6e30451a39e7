// The small pieces of Fexmo, driven in process.
#include "HexWord.h"
#include "ImageListEntry.h"
#include "ListFileReader.h"
#include "RecordBuffer.h"
#include "WideText.h"
#include "imagetools/StdioFile.h"
#include "vrdn/testing/TempDir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>

namespace vrdn::fexmo {
namespace {

using vrdn::testing::TempDir;

// Builds the 255 byte values 1 through 255 in ascending order, leaving out zero.
std::string AllBytes() {
    std::string bytes;
    for (int i = 1; i < 256; ++i) {
        bytes.push_back(static_cast<char>(i));
    }
    return bytes;
}

// Worked value: in the C locale the byte 0xE9 is expected to widen to 0xDC00 + 0xE9 = 0xDCE9, and
// Narrow must turn every such value back into the byte it came from.
TEST(FexmoWideTextTest, EveryByteRoundTripsInTheCLocale) {
    // Widen and Narrow follow the process-wide LC_CTYPE, which the UTF-8 test also changes, so the
    // locale is set here rather than assumed.
    std::setlocale(LC_CTYPE, "C");
    const std::string bytes = AllBytes();
    const std::wstring wide = Widen(bytes);
    EXPECT_EQ(Narrow(wide), bytes);
    EXPECT_EQ(wide[0], L'\x01');
    EXPECT_EQ(Widen("\xE9")[0], static_cast<wchar_t>(0xDCE9)); // undecodable here: kept as itself
}

TEST(FexmoWideTextTest, EveryByteRoundTripsInAUtf8Locale) {
    // setlocale returns null when the platform has no C.UTF-8 locale, and the test is then skipped
    // rather than failed.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) {
        GTEST_SKIP() << "no C.UTF-8 locale";
    }
    // Besides every single byte, this appends a valid two-byte sequence, an ASCII letter, a lead
    // byte C3 followed by E9 (which cannot continue it), and a valid four-byte sequence. All of
    // these must come back byte for byte.
    const std::string bytes = AllBytes() + "\xC3\xA9t\xC3" + "\xE9" + "\xF0\x9F\x98\x80";
    EXPECT_EQ(Narrow(Widen(bytes)), bytes);
    EXPECT_EQ(Widen("\xC3\xA9"), std::wstring(L"\u00E9"));     // a real character decodes
    EXPECT_EQ(Widen("\xE9")[0], static_cast<wchar_t>(0xDCE9)); // a Latin-1 byte is kept
    // The C locale is restored for later tests. EXPECT_EQ does not return on failure, so this line
    // still runs when a check above fails.
    std::setlocale(LC_CTYPE, "C");
}

// Holds one ParseHexWord input and its expected result; nullopt means the text must be refused.
struct HexCase {
    const wchar_t *text;
    std::optional<std::uint32_t> value; // nothing: refused
};

// gtest calls this to describe a failing parameter. It prints only the length of the text, not the
// wide text itself.
void PrintTo(const HexCase &c, std::ostream *os) { *os << std::wstring_view(c.text).size() << " chars"; }

class FexmoHexWordTest : public ::testing::TestWithParam<HexCase> {};

// Only a whole hexadecimal number of at most 32 bits is an address: a typo
// must not leave the digits before it standing for the address.
TEST_P(FexmoHexWordTest, ReadsTheWholeTextOrNothing) {
    // Both sides are optionals, so a refused case passes only if ParseHexWord returns nullopt.
    EXPECT_EQ(ParseHexWord(GetParam().text), GetParam().value);
}

constexpr std::nullopt_t kRefused = std::nullopt;

// The limit is on the value, not on the digit count. "0x000000010" has nine digits and is accepted
// as 0x10, while "123456789" is refused because 0x123456789 needs more than 32 bits. Signs,
// surrounding spaces, a bare or doubled prefix, the letter O, and a fullwidth digit are all
// refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, FexmoHexWordTest,
    ::testing::Values(HexCase{L"0", 0}, HexCase{L"200", 0x200}, HexCase{L"0x4000", 0x4000},
                      HexCase{L"0X4000", 0x4000}, HexCase{L"abCD", 0xABCD},
                      HexCase{L"0xFFFFFFFF", 0xFFFFFFFF}, HexCase{L"0x000000010", 0x10},
                      HexCase{L"0x8000O", kRefused}, HexCase{L"0x1g", kRefused}, HexCase{L"12g34", kRefused},
                      HexCase{L"g12", kRefused}, HexCase{L"", kRefused}, HexCase{L"0x", kRefused},
                      HexCase{L"0xg", kRefused}, HexCase{L"-5", kRefused}, HexCase{L"+5", kRefused},
                      HexCase{L" 5", kRefused}, HexCase{L"5 ", kRefused}, HexCase{L"x5", kRefused},
                      HexCase{L"123456789", kRefused}, HexCase{L"0x100000000", kRefused},
                      HexCase{L"0x0x5", kRefused}, HexCase{L"\uFF11", kRefused}));

// Holds the bytes of a list file and the lines ListFileReader is expected to return, in order.
struct LineCase {
    std::string file;
    std::vector<std::string> lines; // "<too long>" for a refused line
};

void PrintTo(const LineCase &c, std::ostream *os) { *os << c.file.size() << " bytes"; }

class FexmoListFileReaderTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(FexmoListFileReaderTest, SplitsLines) {
    TempDir dir;
    // The file is opened in text mode "r", so a CR is handled by the reader, as the CRLF cases
    // check.
    imagetools::StdioFile list = imagetools::StdioFile::Open(dir.WriteFile("list", GetParam().file), "r");
    ListFileReader reader(list.get());
    std::vector<std::string> lines;
    std::string line;
    // Next fills line and returns End once the file is exhausted; End itself is not recorded.
    for (;;) {
        const auto result = reader.Next(line);
        if (result == ListFileReader::Result::End) {
            break;
        }
        lines.push_back(result == ListFileReader::Result::TooLong ? "<too long>" : line);
        // Reading stops at the first TooLong, so each case records at most one refused line, and
        // it is the last entry.
        if (result == ListFileReader::Result::TooLong) {
            break;
        }
    }
    EXPECT_EQ(lines, GetParam().lines);
}

// Per these cases, one CR is dropped before LF or at end of file but kept inside a line. A last
// line without LF is still returned, and a NUL ends the line and the file ("a\0b 5" gives only
// "a"). A line of 1023 characters passes, while 1024 is refused whether LF or CRLF follows.
INSTANTIATE_TEST_SUITE_P(
    Files, FexmoListFileReaderTest,
    ::testing::Values(LineCase{"", {}}, LineCase{"a 0\nb 1\n", {"a 0", "b 1"}},
                      LineCase{"a 0\r\nb 1\r\n", {"a 0", "b 1"}}, LineCase{"a 0\r", {"a 0"}},
                      LineCase{"a\r0\n", {"a\r0"}}, LineCase{"\n\n", {"", ""}}, LineCase{"last", {"last"}},
                      LineCase{std::string("a\0b 5\n", 6), {"a"}},
                      LineCase{std::string(1023, 'x') + "\r\nz", {std::string(1023, 'x'), "z"}},
                      LineCase{std::string(1023, 'x'), {std::string(1023, 'x')}},
                      LineCase{std::string(1024, 'x') + "\n", {"<too long>"}},
                      LineCase{std::string(1024, 'x') + "\r\n", {"<too long>"}},
                      LineCase{std::string(5000, 'x'), {"<too long>"}}));

// Holds a line, whether Parse_Input_Line returns true, the name, address and eboot flag left in
// the entry, and how many "just ignored" messages go to the error stream.
struct ParseCase {
    const wchar_t *line;
    bool parsed;
    const wchar_t *name;
    std::optional<std::uint32_t> address;
    bool eboot;
    int ignored; // "just ignored" reports
};

void PrintTo(const ParseCase &c, std::ostream *os) { *os << std::wstring_view(c.line).size() << " chars"; }

class FexmoParseInputLineTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(FexmoParseInputLineTest, FillsTheEntry) {
    const ParseCase &c = GetParam();
    // The error stream is a temporary file, so the parser's messages can be read back after the
    // rewind below.
    std::FILE *err = std::tmpfile();
    ImageListEntry entry;
    EXPECT_EQ(Parse_Input_Line(c.line, entry, err), c.parsed);
    EXPECT_EQ(entry.name, c.name);
    EXPECT_EQ(entry.address, c.address);
    EXPECT_EQ(entry.eboot, c.eboot);
    std::rewind(err);
    std::string text;
    for (int ch; (ch = std::fgetc(err)) != EOF;) {
        text.push_back(static_cast<char>(ch));
    }
    std::fclose(err);
    // The message is expected once per ignored token, back to back, with no separator.
    std::string expected;
    for (int i = 0; i < c.ignored; ++i) {
        expected += "Error, Invalid argument found. just ignored.";
    }
    EXPECT_EQ(text, expected);
}

// The third token sets eboot only if it is exactly "eboot" and is never reported. Each token after
// it is reported. For "0 # later hash is a token", "#" is the third token and the five after it
// give five messages. A leading "#" makes a comment, and a bad address still parses with a nullopt
// address.
INSTANTIATE_TEST_SUITE_P(
    Lines, FexmoParseInputLineTest,
    ::testing::Values(ParseCase{L"img.bin 0x200", true, L"img.bin", 0x200, false, 0},
                      ParseCase{L"  img.bin\t\t200  ", true, L"img.bin", 0x200, false, 0},
                      ParseCase{L"img.bin 0 eboot", true, L"img.bin", 0, true, 0},
                      ParseCase{L"img.bin 0 EBOOT", true, L"img.bin", 0, false, 0},
                      ParseCase{L"img.bin 0 ebootx", true, L"img.bin", 0, false, 0},
                      ParseCase{L"img.bin 0 eboot one two", true, L"img.bin", 0, true, 2},
                      ParseCase{L"img.bin 4000 x", true, L"img.bin", 0x4000, false, 0},
                      ParseCase{L"#img.bin 0", false, L"", std::nullopt, false, 0},
                      ParseCase{L"img.bin 0 # later hash is a token", true, L"img.bin", 0, false, 5},
                      ParseCase{L"", false, L"", std::nullopt, false, 0},
                      ParseCase{L" \t ", false, L"", std::nullopt, false, 0},
                      ParseCase{L"img.bin", false, L"img.bin", std::nullopt, false, 0},
                      ParseCase{L"img.bin zz", true, L"img.bin", std::nullopt, false, 0},
                      ParseCase{L"img.bin 0x8000O eboot", true, L"img.bin", std::nullopt, true, 0}));

// The header is three little-endian words, 1, 16 and 1, of which 16 is the data length; only 3 of
// those 16 data bytes follow.
TEST(FexmoRecordBufferTest, ShortRecordReadsMissingBytesAsZero) {
    TempDir dir;
    // 12-byte header then 3 of 16 data bytes.
    const std::string bytes("\x01\0\0\0\x10\0\0\0\x01\0\0\0abc", 15);
    imagetools::StdioFile in = imagetools::StdioFile::Open(dir.WriteFile("r", bytes), "rb");
    std::FILE *console = std::tmpfile();
    RecordBuffer record(16);
    // Pad first fills the data with 0xFF, so the zeros expected below prove that the read clears
    // what the file lacks.
    record.Pad(16); // earlier content must not show through
    ASSERT_TRUE(record.ReadWholeRecord(in.get(), console));
    // The count includes the header: 12 + 3 = 15.
    EXPECT_EQ(record.BytesRead(), 15u);
    EXPECT_EQ(record.Header(), (flashimage::RecordHeader{1, 16, 1}));
    const auto data = record.Data();
    EXPECT_EQ(std::string(data.begin(), data.end()), std::string("abc") + std::string(13, '\0'));
    // A read at end of file returns false and prints the 24-byte end-of-file message, newline
    // included, to the console stream.
    EXPECT_FALSE(record.ReadWholeRecord(in.get(), console));
    std::rewind(console);
    char text[64] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof(text) - 1, console), 24u);
    EXPECT_STREQ(text, "End of file is reached.\n");
    std::fclose(console);
}

// SetHeader writes its three arguments as little-endian words. Pad(2) fills bytes 0–1 with 0xFF,
// the read appends XYZ at fill 2 to reach 5, and Pad(3) fills 5–7, reaching the capacity of 8.
TEST(FexmoRecordBufferTest, FillsBehindTheFillCount) {
    TempDir dir;
    imagetools::StdioFile in = imagetools::StdioFile::Open(dir.WriteFile("r", "XYZ"), "rb");
    RecordBuffer record(8);
    record.SetHeader(0x4000, 8, 1);
    record.Pad(2);
    // The console is stdout because this read is not expected to print anything.
    ASSERT_TRUE(record.ReadIntoRecord(in.get(), 3, stdout));
    EXPECT_EQ(record.Fill(), 5u);
    record.Pad(3);
    EXPECT_TRUE(record.IsFull());
    const auto raw = record.Raw();
    EXPECT_EQ(std::string(raw.begin(), raw.end()),
              std::string("\0\x40\0\0\x08\0\0\0\x01\0\0\0", 12) + "\xFF\xFFXYZ\xFF\xFF\xFF");
}

} // namespace
} // namespace vrdn::fexmo
