// Lines of the variants file.

#include "VariantsLine.h"
#include "PartitionFixture.h"

namespace kestrant_test {
namespace {

using kestrant::VariantsLine;

// One row of the table: the raw line, whether Parse should give an entry, and the four expected
// fields. The rows show that the name runs from '[' to ']', or to the end of the line when ']' is
// missing. Text after ']' up to the first '=' is skipped. File and start are then split at '=',
// and append is the first word after '+'. Spaces inside file and start are kept, trailing "\r\n"
// is dropped, and a line without '[' or with an empty name gives no entry.
struct LineCase {
    const char *line;
    bool entry;
    const char *name;
    const char *file;
    const char *start;
    const char *append;
};

class VariantsLineParse : public ::testing::TestWithParam<LineCase> {};

TEST_P(VariantsLineParse, Fields) {
    const LineCase &c = GetParam();
    const std::optional<VariantsLine> line = VariantsLine::Parse(c.line);
    // The presence check is fatal, so the field checks below never read an empty optional.
    ASSERT_EQ(line.has_value(), c.entry) << c.line;
    if (!line) {
        return;
    }
    EXPECT_EQ(line->name, c.name) << c.line;
    EXPECT_EQ(line->file, c.file) << c.line;
    EXPECT_EQ(line->start, c.start) << c.line;
    EXPECT_EQ(line->append, c.append) << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VariantsLineParse,
    ::testing::Values(LineCase{"image[preflash_abi]path=pre/abi.bin=0x8000+\r\n", true, "preflash_abi",
                               "pre/abi.bin", "0x8000", ""},
                      LineCase{"image[preflash_loader]path=ld.bin=0x10000+ loader  extra", true,
                               "preflash_loader", "ld.bin", "0x10000", "loader"},
                      LineCase{"[boot]=boot_v2.img=", true, "boot", "boot_v2.img", "", ""},
                      LineCase{"x[boot] = my boot.img = 0x0 +x", true, "boot", " my boot.img ", " 0x0 ", "x"},
                      LineCase{"x[oem]c=wipe all=", true, "oem", "wipe all", "", ""},
                      LineCase{"x[system]file", true, "system", "", "", ""},
                      LineCase{"x[system]=only", true, "system", "only", "", ""},
                      LineCase{"x[system]=f=0x1", true, "system", "f", "0x1", ""},
                      LineCase{"x[open=a=b", true, "open=a=b", "", "", ""},
                      LineCase{"no bracket = a = b", false, "", "", "", ""},
                      LineCase{"x[]=a=b", false, "", "", "", ""}, LineCase{"\r\n", false, "", "", "", ""}),
    [](const ::testing::TestParamInfo<LineCase> &info) { return "Line" + std::to_string(info.index); });

// A line with every field set is parsed first and a bare "a[three]" second, so stale file, start
// or append values from the first line would show up here.
TEST(VariantsLineParse, FieldsOfAnEarlierLineNeverCarryOver) {
    ASSERT_TRUE(VariantsLine::Parse("a[one]=f1=0x1+two").has_value());
    const std::optional<VariantsLine> line = VariantsLine::Parse("a[three]");
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->file, "");
    EXPECT_EQ(line->start, "");
    EXPECT_EQ(line->append, "");
}

} // namespace
} // namespace kestrant_test
