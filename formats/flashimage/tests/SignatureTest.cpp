/*
 * Table-driven tests of ClassifySignature over both std::string and byte-span input, and of
 * SignatureOf. Only an exact seven-byte start with digit 0, 1 or 2 in the second place and a line
 * feed seventh maps to a kind. Anything else is Raw, including shorter input, lower case or any
 * other seventh byte. SignatureOf gives the seven bytes of each kind, empty for Raw, and each of
 * them classifies back to its kind.
 */
#include "flashimage/Signature.h"

#include <gtest/gtest.h>

#include <string>

namespace vrdn::flashimage {
namespace {

struct SignatureCase {
    std::string bytes;
    FileKind kind;
};

// gtest finds this overload by argument-dependent lookup when it reports a case; printing only the
// size keeps line feeds and NUL bytes out of the output.
void PrintTo(const SignatureCase &c, std::ostream *os) { *os << c.bytes.size() << " bytes"; }

class FlashImageSignatureTest : public ::testing::TestWithParam<SignatureCase> {};

TEST_P(FlashImageSignatureTest, ClassifiesFirstSevenBytes) {
    const SignatureCase &c = GetParam();
    EXPECT_EQ(ClassifySignature(c.bytes), c.kind);
    // The same bytes viewed as unsigned, so the string and span overloads must agree on every
    // case.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t *>(c.bytes.data()),
                                              c.bytes.size());
    EXPECT_EQ(ClassifySignature(bytes), c.kind);
}

// The std::string(ptr, n) forms keep embedded NULs that a plain literal would cut at the first
// zero.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FlashImageSignatureTest,
    ::testing::Values(SignatureCase{"B000FF\n", FileKind::WinMobile},
                      SignatureCase{"B100FF\n", FileKind::Nucleus},
                      SignatureCase{"B200FF\n", FileKind::NucleusFfs},
                      // Only the first seven bytes count.
                      SignatureCase{std::string("B100FF\n\0\0\0\0", 11), FileKind::Nucleus},
                      // Anything but a line feed as the seventh byte.
                      SignatureCase{"B100FF\r", FileKind::Raw},
                      SignatureCase{std::string("B100FF\0", 7), FileKind::Raw},
                      SignatureCase{"B100FF ", FileKind::Raw}, SignatureCase{"B100FFX", FileKind::Raw},
                      // Case counts; other digits are other files.
                      SignatureCase{"b100ff\n", FileKind::Raw}, SignatureCase{"B300FF\n", FileKind::Raw},
                      // Shorter than seven bytes is never a flash image file.
                      SignatureCase{"B100FF", FileKind::Raw}, SignatureCase{"", FileKind::Raw},
                      SignatureCase{"\n", FileKind::Raw}));

TEST(FlashImageSignatureOfTest, GivesTheSevenBytesOfEachKind) {
    EXPECT_EQ(SignatureOf(FileKind::WinMobile), std::string("B000FF\n"));
    EXPECT_EQ(SignatureOf(FileKind::Nucleus), std::string("B100FF\n"));
    EXPECT_EQ(SignatureOf(FileKind::NucleusFfs), std::string("B200FF\n"));
    // Raw has no signature of its own.
    EXPECT_TRUE(SignatureOf(FileKind::Raw).empty());
    for (FileKind kind : {FileKind::WinMobile, FileKind::Nucleus, FileKind::NucleusFfs}) {
        EXPECT_EQ(ClassifySignature(SignatureOf(kind)), kind);
    }
}

} // namespace
} // namespace vrdn::flashimage
