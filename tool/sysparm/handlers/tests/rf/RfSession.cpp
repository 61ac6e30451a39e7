/*
 * Helpers shared by the RF handler tests: they build case texts, drive a CompileSession through
 * strict and no-fail compiles, print images back to text through TOOL_ParseSystemBinary, and
 * compare image bytes at given offsets. Byte expectations travel as "offset: hex ...;" strings
 * that ParseExpectations turns into ranges, which ExpectBytes and ExpectOnlyChanged check, with
 * Hex making a mismatch readable. LoadArea compiles and loads an area into the tool for later Get
 * and SetText calls. PrintImage turns on the tool's no-fail setting before each print, and
 * CheckLineCase keeps a process-wide cache of prelude images.
 */
#include "RfSession.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "sorvind_sysparm.h"
#include "vrdn/testing/TempDir.h"

namespace sysparm_test {

namespace {
// Maps a TOKENSTATUS value to the text the compiler's report prints after "--"; any other code
// gives "?".
const char *StatusText(int status) {
    switch (status) {
    case 3:
        return "Number of parameters for keyword is not";
    case 4:
        return "Too many parmeters, maximum =";
    case 5:
        return "Too few parameters, minimum =";
    case 6:
        return "Out-of-range parameter.";
    case 7:
        return "Unrecognized parameter.";
    case 8:
        return "Too many commands.";
    case 11:
        return "Parameter conflicts with a previous parameter.";
    case 12:
        return "Parameter conflicts with RFIC parameter setting.";
    case 13:
        return "Parameter conflicts with MSTYPE parameter setting.";
    default:
        return "?";
    }
}

int Lines(const std::string &text) {
    int n = 0;
    for (const char c : text) {
        n += c == '\n' ? 1 : 0;
    }
    return n;
}

// The two bytes at this offset (71654 in the independent image, 5908 in the dependent one) are
// always allowed to differ in ExpectOnlyChanged.
std::size_t ChecksumOffset(int image) { return image == 1 ? 71654 : 5908; }
} // namespace

// Splits on ';', reads the decimal offset before ':' and each blank-separated hex word after it as
// one byte: "23544: 01 00" gives offset 23544 with bytes 0x01 0x00. Pieces without a colon are
// skipped, so the empty expectation "" yields an empty list.
ByteExpectations ParseExpectations(const std::string &expected) {
    ByteExpectations out;
    std::stringstream parts(expected);
    std::string part;
    while (std::getline(parts, part, ';')) {
        const auto colon = part.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        std::size_t offset = std::stoul(part.substr(0, colon));
        std::stringstream hex(part.substr(colon + 1));
        std::string bytes;
        std::string word;
        while (hex >> word) {
            bytes += static_cast<char>(std::stoul(word, nullptr, 16));
        }
        out.emplace_back(offset, bytes);
    }
    return out;
}

std::string TokenProblem(int line, int position, int status) {
    return "line " + std::to_string(line) + ", Token " + std::to_string(position) + " -- " +
           StatusText(status);
}

// Each byte becomes two upper-case hex digits and a blank, so "\x0A\xFF" gives "0A FF "; the
// four-char buffer holds those three chars and the terminator.
std::string Hex(const std::string &bytes) {
    std::string out;
    char two[4];
    for (const char c : bytes) {
        std::snprintf(two, sizeof two, "%02X ", static_cast<uint8_t>(c));
        out += two;
    }
    return out;
}

void ExpectOnlyChanged(const std::string &before, const std::string &after, const ByteExpectations &expected,
                       int image, const std::string &what) {
    // A size change leaves no byte-for-byte comparison to make, so it stops the check at once.
    ASSERT_EQ(before.size(), after.size()) << what;
    // The checksum pair is allowed from the start; each expected range is then compared and added,
    // so an empty list lets only the checksum change.
    std::set<std::size_t> allowed = {ChecksumOffset(image), ChecksumOffset(image) + 1};
    for (const auto &[offset, bytes] : expected) {
        EXPECT_EQ(Hex(after.substr(offset, bytes.size())), Hex(bytes)) << what << " at " << offset;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            allowed.insert(offset + i);
        }
    }
    // Reports only the first byte that changed outside the allowed set, then stops.
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (allowed.count(i) == 0 && before[i] != after[i]) {
            ADD_FAILURE() << what << ": byte " << i << " changed";
            return;
        }
    }
}

// Runs each case twice: a strict compile must pass, or fail with a report naming the prelude's
// line count plus one, the position and the status; then a no-fail compile is compared with the
// prelude's own no-fail image, so a failing line with expect "" must leave every byte but the
// checksum unchanged.
void CheckLineCase(CompileSession &session, const LineCase &c) {
    const std::string prelude = c.prelude;
    const std::string what = prelude + c.line;
    const auto strict = session.Compile(prelude + c.line + "\n", c.image);
    if (c.status == 0) {
        EXPECT_EQ(strict.result, 0) << what << strict.report;
    } else {
        EXPECT_EQ(strict.result, 1) << what;
        EXPECT_NE(strict.report.find(TokenProblem(Lines(prelude) + 1, c.position, c.status)),
                  std::string::npos)
            << what << "\n"
            << strict.report;
    }
    // The prelude's own image, compiled once per prelude and image.
    static std::map<std::pair<std::string, int>, std::string> bases;
    // The cache is static, so it lasts for the whole process across sessions and tests;
    // try_emplace adds an empty entry, and fresh says the prelude still has to be compiled.
    auto [known, fresh] = bases.try_emplace({prelude, c.image});
    if (fresh) {
        known->second = session.Compile(prelude, c.image, true).image;
    }
    const std::string &base = known->second;
    const auto after = session.Compile(prelude + c.line + "\n", c.image, true);
    ExpectOnlyChanged(base, after.image, ParseExpectations(c.expect), c.image, what);
}

void CheckLineCases(std::span<const LineCase> cases) {
    CompileSession session;
    for (const LineCase &c : cases) {
        CheckLineCase(session, c);
    }
}

void CheckPrintCases(std::span<const PrintCase> cases) {
    CompileSession session;
    for (const PrintCase &c : cases) {
        CheckPrintCase(session, c);
    }
}

// Asserts each range fits inside the image before comparing, so a short image fails with the label
// instead of comparing a cut-off range.
void ExpectBytes(const std::string &image, const std::string &expected, const std::string &what) {
    for (const auto &[offset, bytes] : ParseExpectations(expected)) {
        ASSERT_LE(offset + bytes.size(), image.size()) << what;
        EXPECT_EQ(Hex(image.substr(offset, bytes.size())), Hex(bytes)) << what << " at " << offset;
    }
}

// Numbers(5, 3) gives "5 6 7"; n of 0 gives an empty text.
std::string Numbers(int first, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        text += (i == 0 ? "" : " ") + std::to_string(first + i);
    }
    return text;
}

// Repeat("IF", 3, " ") gives "IF IF IF"; with separator "" and a word ending in a newline it
// builds whole prelude lines.
std::string Repeat(const std::string &word, int times, const char *separator) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += (i == 0 ? "" : separator) + word;
    }
    return text;
}

Printed PrintImage(CompileSession &session, int type, const std::string &image) {
    // The counter gives each print new file names within the process, so an earlier print's files
    // are not read again.
    static int serial = 0;
    const std::string imageFile = session.Write("print" + std::to_string(++serial) + ".bin", image).string();
    const std::string textFile = (session.Folder() / ("print" + std::to_string(serial) + ".txt")).string();
    // No-fail is switched on through a pointer to a nonzero static int before every print.
    static int anything = 1;
    TOOL_SetNoFail(&anything);
    char *report = nullptr;
    Printed printed;
    // A report pointer left null becomes an empty report; the text is whatever the tool wrote to
    // textFile.
    printed.result = TOOL_ParseSystemBinary(type, imageFile.c_str(), textFile.c_str(), &report);
    printed.report = report != nullptr ? report : "";
    printed.text = vrdn::testing::TempDir::ReadFile(textFile);
    return printed;
}

void CheckPrintCase(CompileSession &session, const PrintCase &c) {
    // Print types map to compile types by subtracting 4: type 5 compiles image 1 and type 6
    // compiles image 2.
    const auto compiled = session.Compile(c.source, c.type - 4, true);
    const Printed printed = PrintImage(session, c.type, compiled.image);
    // Every row has its print form: no row fails, even with no-fail set.
    EXPECT_EQ(printed.result, 0) << c.source << printed.report;
    for (const std::string &text : c.present) {
        EXPECT_NE(printed.text.find(text), std::string::npos) << c.source << "\nmissing: " << text;
    }
    for (const std::string &text : c.absent) {
        EXPECT_EQ(printed.text.find(text), std::string::npos) << c.source << "\npresent: " << text;
    }
}

// The area is compile type 3 and must come out exactly 0x420000 bytes; a wrong size returns before
// anything is written or loaded, and TOOL_ReadBinary must then return 0.
void LoadArea(CompileSession &session, const std::string &source) {
    const auto area = session.Compile(source, 3, true);
    ASSERT_EQ(area.image.size(), 0x420000u) << area.report;
    const std::string file = session.Write("area.bin", area.image).string();
    ASSERT_EQ(TOOL_ReadBinary(3, file.c_str()), 0);
}

// Returns n bytes starting right after the key texts that Get placed at the front of the buffer.
std::string GetAnswer::Bytes(std::size_t n) const {
    return std::string(reinterpret_cast<const char *>(buffer.data()) + afterKeys, n);
}

GetAnswer Get(const char *keyword, const std::vector<std::string> &keys) {
    GetAnswer answer;
    for (const std::string &key : keys) {
        // Keys are laid end to end, each with its terminating zero: keys {"GSM", "3"} fill bytes
        // 0..5 and set afterKeys to 6, where the answer is read.
        std::memcpy(answer.buffer.data() + answer.afterKeys, key.c_str(), key.size() + 1);
        answer.afterKeys += key.size() + 1;
    }
    uint8_t format = 0;
    uint8_t count = 0;
    int32_t lower = 0;
    int32_t upper = 0;
    // The format, count and bound outputs are discarded; only the result and the buffer are kept.
    answer.result = TOOL_GetParm(keyword, &format, &count, &lower, &upper, answer.buffer.data());
    return answer;
}

int SetText(const char *keyword, const std::string &text) {
    std::array<char, 5000> buffer{};
    // The buffer starts zeroed and at most 4999 chars are copied, so the text always ends in a
    // zero; longer text is cut.
    std::memcpy(buffer.data(), text.c_str(), std::min(text.size(), buffer.size() - 1));
    const uint8_t format = 5;
    return TOOL_SetParm(keyword, &format, buffer.data());
}

// Uses its own counter for file names, separate from PrintImage's, and expects TOOL_WriteBinary to
// return 0 before reading the file back.
std::string WrittenImage(CompileSession &session, int type) {
    static int serial = 0;
    const std::string file = (session.Folder() / ("written" + std::to_string(++serial) + ".bin")).string();
    EXPECT_EQ(TOOL_WriteBinary(type, file.c_str()), 0);
    return vrdn::testing::TempDir::ReadFile(file);
}

} // namespace sysparm_test
