/*
 * Exercises FlashXmlParser::LoadUsbDownloadXML_Simple on profiles written into a temporary folder,
 * checking its return code and what it leaves in name, options and partitions. The cases pin down
 * these codes: 0 for a load and 1 for a file that is missing or above kMaxFileSize. 2 is for XML
 * that is not well formed, has a document type, or holds a processing instruction inside the root
 * or a NUL character reference. 3 is for a wrong or unnamed root, 4 for a field over its limit and
 * 5 for anything unknown.
 */
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "pellorin/FlashXmlParser.h"
#include "vrdn/testing/TempDir.h"

namespace {

using Descriptor = FlashXmlParser::_tagPartitionDescriptor;
using Field = Descriptor::Field;

// Wraps body in a profile root; the default root carries only name="p", so a case that passes its
// own rootAttributes must give name itself.
std::string Profile(const std::string &body, const std::string &rootAttributes = R"(name="p")") {
    return "<profile " + rootAttributes + ">" + body + "</profile>";
}

// One parameterised load: label names the case in failure output and in the generated test name,
// nameOnly is the second argument of the load, expected the code it must return.
struct LoadCase {
    const char *label;
    std::string xml;
    bool nameOnly;
    int expected;
};

class LoadResultTest : public ::testing::TestWithParam<LoadCase> {};

// Besides the code, every failing case must leave name, options and partitions empty, so no
// half-read profile stays behind.
TEST_P(LoadResultTest, GivesResultAndLeavesNothingOnFailure) {
    const LoadCase &c = GetParam();
    vrdn::testing::TempDir dir;
    const auto path = dir.WriteFile("profile.xml", c.xml);
    FlashXmlParser parser;
    EXPECT_EQ(parser.LoadUsbDownloadXML_Simple(path.string(), c.nameOnly), c.expected) << c.label;
    if (c.expected != FlashXmlParser::kLoaded) {
        EXPECT_TRUE(parser.name.empty());
        EXPECT_TRUE(parser.options.empty());
        EXPECT_TRUE(parser.partitions.empty());
    }
}

// Each string is one character below the length at which its field is rejected: a partition name
// takes 29, start 99, size 49, ops 59, file and append 1023. A value takes 1022 because it is
// stored in file behind a leading quote, as "12\34 " becomes "\"12\34 " below. The "too long"
// cases add one character.
const std::string k29(29, 'n');
const std::string k99(99, '1');
const std::string k49(49, '2');
const std::string k59(59, 'w');
const std::string k1023(1023, 'f');
const std::string k1022(1022, 'v');

// Root limits are 49 bytes for the name and 63 for options. The name-only cases show that mode
// still rejects a document type, a NUL reference and a long or missing name, while it ignores
// unknown attributes and elements.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadResultTest,
    ::testing::Values(
        LoadCase{"empty profile", Profile(""), false, 0},
        LoadCase{"declaration, comments and pi before the root",
                 "<?xml version=\"1.0\"?><!--c--><?pi x?><profile name=\"x\"><!--c--></profile>", false, 0},
        LoadCase{"pi inside profile", "<profile name=\"x\"><!--c--><?pi x?></profile>", false, 2},
        LoadCase{"pi inside partition", Profile("<partition name=\"a\"><?pi x?></partition>"), false, 2},
        LoadCase{"NUL reference cutting a name into a command", Profile("<partition name=\"oem&#0;x\"/>"),
                 false, 2},
        LoadCase{"hexadecimal NUL reference in a file", Profile("<partition name=\"a\" file=\"a&#x000;b\"/>"),
                 false, 2},
        LoadCase{"NUL reference in the profile name, name only", "<profile name=\"p&#00;q\"/>", true, 2},
        LoadCase{"references that are no NUL", Profile("<partition name=\"a&#10;&#x20;&#48;&#0x;\"/>"), false,
                 0},
        LoadCase{"every field at its limit",
                 Profile("<partition name=\"" + k29 + "\" start=\"" + k99 + "\" size=\"" + k49 + "\" ops=\"" +
                             k59 + "\" file=\"" + k1023 + "\" append=\"" + k1023 + "\"/>",
                         "name=\"" + std::string(49, 'a') + "\" options=\"" + std::string(63, 'o') + "\""),
                 false, 0},
        LoadCase{"value at its limit", Profile("<partition name=\"rpmb_imei\" value=\"" + k1022 + "\"/>"),
                 false, 0},
        LoadCase{"empty and repeated names",
                 Profile("<partition/><partition name=\"a\"/><partition name=\"a\"/>"), false, 0},
        LoadCase{"empty file", "", false, 2},
        LoadCase{"not well formed", "<profile name=\"p\"><partition></profile>", false, 2},
        LoadCase{"two roots", "<profile name=\"p\"/><profile name=\"q\"/>", false, 2},
        LoadCase{"repeated attribute", "<profile name=\"p\" name=\"q\"/>", false, 2},
        LoadCase{"document type", "<!DOCTYPE profile><profile name=\"p\"/>", false, 2},
        LoadCase{"document type, name only", "<!DOCTYPE profile><profile name=\"p\"/>", true, 2},
        LoadCase{"wrong root", "<profiles name=\"p\"/>", false, 3},
        LoadCase{"root without name", "<profile options=\"-c\"/>", false, 3},
        LoadCase{"root without name, name only", "<profile/>", true, 3},
        LoadCase{"name too long", Profile("", "name=\"" + std::string(50, 'a') + "\""), false, 4},
        LoadCase{"name too long, name only", Profile("", "name=\"" + std::string(50, 'a') + "\""), true, 4},
        LoadCase{"options too long", Profile("", "name=\"p\" options=\"" + std::string(64, 'o') + "\""),
                 false, 4},
        LoadCase{"partition name too long", Profile("<partition name=\"" + k29 + "x\"/>"), false, 4},
        LoadCase{"start too long", Profile("<partition start=\"" + k99 + "1\"/>"), false, 4},
        LoadCase{"size too long", Profile("<partition size=\"" + k49 + "2\"/>"), false, 4},
        LoadCase{"ops too long", Profile("<partition ops=\"" + k59 + "w\"/>"), false, 4},
        LoadCase{"file too long", Profile("<partition file=\"" + k1023 + "f\"/>"), false, 4},
        LoadCase{"value too long", Profile("<partition value=\"" + k1022 + "v\"/>"), false, 4},
        LoadCase{"append too long", Profile("<partition append=\"" + k1023 + "a\"/>"), false, 4},
        LoadCase{"unknown root attribute", Profile("", "name=\"p\" version=\"1\""), false, 5},
        LoadCase{"unknown element", Profile("<image name=\"a\"/>"), false, 5},
        LoadCase{"unknown partition attribute", Profile("<partition name=\"a\" type=\"raw\"/>"), false, 5},
        LoadCase{"element inside partition", Profile("<partition name=\"a\"><file/></partition>"), false, 5},
        LoadCase{"text inside profile", Profile("hello"), false, 5},
        LoadCase{"file and value", Profile("<partition name=\"a\" file=\"x\" value=\"y\"/>"), false, 5},
        LoadCase{"name only ignores the rest", Profile("<image/>", "name=\"p\" bogus=\"1\""), true, 0}),
    [](const ::testing::TestParamInfo<LoadCase> &info) {
        // gtest accepts only letters, digits and underscores in a parameter name, so every other
        // character becomes '_': "name too long, name only" gives "name_too_long__name_only".
        // Labels must stay distinct after this mapping.
        std::string label = info.param.label;
        for (char &c : label) {
            if (!isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return label;
    });

// Attribute text is kept as written, spaces included (" Full "), backslashes in file and append
// turn into '/', and a field the profile never sets, such as backupPath, reads as empty.
TEST(FlashXmlParserTest, ReadsEveryFieldInOrder) {
    vrdn::testing::TempDir dir;
    const auto path = dir.WriteFile(
        "p.xml",
        Profile("<partition name=\"system\" start=\"0x100\" size=\"0x200\" ops=\"wr\" file=\"img\\sys.img\" "
                "append=\"a\\b\"/><partition name=\"rpmb_imei\" ops=\"w\" value=\"12\\34 \"/>",
                "name=\" Full \" options=\"-wp -c -fb\""));
    FlashXmlParser parser;
    ASSERT_EQ(parser.LoadUsbDownloadXML_Simple(path.string(), false), 0);
    EXPECT_EQ(parser.name, " Full ");
    EXPECT_EQ(parser.options, "-wp -c -fb");
    ASSERT_EQ(parser.partitions.size(), 2u);
    const Descriptor &system = parser.partitions[0];
    EXPECT_STREQ(system.name, "system");
    EXPECT_STREQ(system.startAddress, "0x100");
    EXPECT_STREQ(system.size, "0x200");
    EXPECT_STREQ(system.ops, "wr");
    EXPECT_STREQ(system.file, "img/sys.img");
    EXPECT_STREQ(system.append, "a/b");
    EXPECT_STREQ(system.backupPath, "");
    // A value is data, not a path: its backslash stays.
    EXPECT_STREQ(parser.partitions[1].file, "\"12\\34 ");
}

// With nameOnly true only the root name is taken; the options and the partition in the file stay
// empty although a full load would read them.
TEST(FlashXmlParserTest, NameOnlyReadsNothingElse) {
    vrdn::testing::TempDir dir;
    const auto path = dir.WriteFile("p.xml", Profile("<partition name=\"a\"/>", "name=\"n\" options=\"-c\""));
    FlashXmlParser parser;
    ASSERT_EQ(parser.LoadUsbDownloadXML_Simple(path.string(), true), 0);
    EXPECT_EQ(parser.name, "n");
    EXPECT_TRUE(parser.options.empty());
    EXPECT_TRUE(parser.partitions.empty());
}

// One parser reused across loads: a load failing with 5 clears what the earlier good load put in,
// and so does a missing file, which returns 1.
TEST(FlashXmlParserTest, FailedReloadLeavesNothingOfEarlierProfile) {
    vrdn::testing::TempDir dir;
    const auto good =
        dir.WriteFile("good.xml", Profile("<partition name=\"a\"/>", "name=\"n\" options=\"-c\""));
    const auto bad = dir.WriteFile(
        "bad.xml", Profile("<partition name=\"a\"/><partition bogus=\"1\"/>", "name=\"m\" options=\"-wp\""));
    FlashXmlParser parser;
    ASSERT_EQ(parser.LoadUsbDownloadXML_Simple(good.string(), false), 0);
    EXPECT_EQ(parser.LoadUsbDownloadXML_Simple(bad.string(), false), 5);
    EXPECT_TRUE(parser.name.empty());
    EXPECT_TRUE(parser.options.empty());
    EXPECT_TRUE(parser.partitions.empty());
    ASSERT_EQ(parser.LoadUsbDownloadXML_Simple(good.string(), false), 0);
    EXPECT_EQ(parser.LoadUsbDownloadXML_Simple((dir / "missing.xml").string(), false), 1);
    EXPECT_TRUE(parser.partitions.empty());
}

// The files differ by one byte. The head (22 bytes) and tail (13 bytes) wrap a comment padded to
// make the first exactly kMaxFileSize bytes and the second one more. Both are well formed, so the
// second's 1 comes from its size alone.
TEST(FlashXmlParserTest, RefusesFileAboveOneMebibyteBeforeParsing) {
    vrdn::testing::TempDir dir;
    const std::string head = "<profile name=\"p\"><!--";
    const std::string tail = "--></profile>";
    const size_t limit = FlashXmlParser::kMaxFileSize;
    const auto atLimit =
        dir.WriteFile("a.xml", head + std::string(limit - head.size() - tail.size(), 'x') + tail);
    const auto overLimit =
        dir.WriteFile("b.xml", head + std::string(limit + 1 - head.size() - tail.size(), 'x') + tail);
    FlashXmlParser parser;
    EXPECT_EQ(parser.LoadUsbDownloadXML_Simple(atLimit.string(), false), 0);
    EXPECT_EQ(parser.LoadUsbDownloadXML_Simple(overLimit.string(), false), 1);
}

// A document type declaring an external entity is refused with 2 in both modes. Without a
// declaration "&xxe;" is not expanded and reaches the file field as the same five characters.
TEST(FlashXmlParserTest, NeverReadsAnExternalEntity) {
    vrdn::testing::TempDir dir;
    const auto secret = dir.WriteFile("secret.txt", "SECRET");
    const auto withDtd = dir.WriteFile(
        "dtd.xml", "<!DOCTYPE profile [<!ENTITY xxe SYSTEM \"file://" + secret.string() +
                       "\">]><profile name=\"&xxe;\"><partition name=\"a\" file=\"&xxe;\"/></profile>");
    const auto bare = dir.WriteFile("bare.xml", Profile("<partition name=\"a\" file=\"&xxe;\"/>"));
    FlashXmlParser parser;
    EXPECT_EQ(parser.LoadUsbDownloadXML_Simple(withDtd.string(), false), 2);
    EXPECT_EQ(parser.LoadUsbDownloadXML_Simple(withDtd.string(), true), 2);
    ASSERT_EQ(parser.LoadUsbDownloadXML_Simple(bare.string(), false), 0);
    ASSERT_EQ(parser.partitions.size(), 1u);
    EXPECT_STREQ(parser.partitions[0].file, "&xxe;");
}

// The copy must not share partitions with its source: changing a field and adding a descriptor in
// the copy leave the original's "x" and single entry alone, while assignment carries both entries
// over.
TEST(FlashXmlParserTest, CopiesShareNothing) {
    vrdn::testing::TempDir dir;
    const auto path = dir.WriteFile("p.xml", Profile("<partition name=\"a\" file=\"x\"/>"));
    FlashXmlParser parser;
    ASSERT_EQ(parser.LoadUsbDownloadXML_Simple(path.string(), false), 0);
    FlashXmlParser copy(parser);
    ASSERT_TRUE(copy.partitions[0].SetField(Field::File, "y"));
    copy.partitions.emplace_back();
    EXPECT_STREQ(parser.partitions[0].file, "x");
    EXPECT_EQ(parser.partitions.size(), 1u);
    FlashXmlParser assigned;
    assigned = copy;
    EXPECT_EQ(assigned.partitions.size(), 2u);
}

// SetField bounds text by its field and clears what follows the new text. It refuses 30 characters
// for name and 1024 for backupPath while 1023 fits, and it refuses an embedded NUL. Setting one
// field leaves the others as they were.
TEST(PartitionDescriptorTest, SetFieldIsBoundedAndClearsTheRest) {
    Descriptor d{};
    ASSERT_TRUE(d.SetField(Field::Ops, "bdw"));
    ASSERT_TRUE(d.SetField(Field::Ops, "w"));
    EXPECT_STREQ(d.ops, "w");
    EXPECT_EQ(d.ops[2], '\0'); // no tail of the longer text left behind
    EXPECT_FALSE(d.SetField(Field::Name, std::string(30, 'n')));
    // The explicit length 3 keeps the NUL inside the text, and SetField rejects it rather than
    // storing the "a" before it.
    EXPECT_FALSE(d.SetField(Field::Name, std::string("a\0b", 3)));
    EXPECT_STREQ(d.name, "");
    EXPECT_TRUE(d.SetField(Field::BackupPath, std::string(1023, 'b')));
    EXPECT_FALSE(d.SetField(Field::BackupPath, std::string(1024, 'b')));
    EXPECT_EQ(std::string(d.backupPath).size(), 1023u);
    EXPECT_STREQ(d.append, "");
}

// The example of docs/download-profile.md is the format's reference: it must load.
TEST(FlashXmlParserTest, DocumentedExampleLoads) {
    std::ifstream doc(std::string(PELLORIN_DOCS_DIR) + "/download-profile.md");
    ASSERT_TRUE(doc);
    std::stringstream text;
    text << doc.rdbuf();
    const std::string markdown = text.str();
    const std::string open = "```xml\n";
    // Only the first xml fence is taken, from just after its newline up to the next fence, so the
    // profile must be the first xml block of the document.
    const size_t begin = markdown.find(open);
    ASSERT_NE(begin, std::string::npos);
    const size_t end = markdown.find("```", begin + open.size());
    ASSERT_NE(end, std::string::npos);
    vrdn::testing::TempDir dir;
    const auto path =
        dir.WriteFile("example.xml", markdown.substr(begin + open.size(), end - begin - open.size()));

    FlashXmlParser parser;
    ASSERT_EQ(parser.LoadUsbDownloadXML_Simple(path.string(), false), 0);
    EXPECT_EQ(parser.name, "Android eMMC full");
    EXPECT_EQ(parser.options, "-c");
    // Index 4 is nvdata with ops "bd" and 5 is logs with its start and size. Index 8, rpmb_imei,
    // is given as a value, so its file begins with the quote.
    ASSERT_EQ(parser.partitions.size(), 12u);
    const char *names[] = {"gpt", "boot",     "ramdisk",   "system",      "nvdata",      "logs",
                           "oem", "rpmb_key", "rpmb_imei", "rpmb_ckdata", "rpmb_oemkey", "loader"};
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_STREQ(parser.partitions[i].name, names[i]);
    }
    EXPECT_STREQ(parser.partitions[3].file, "images/system.img");
    EXPECT_STREQ(parser.partitions[4].ops, "bd");
    EXPECT_STREQ(parser.partitions[5].startAddress, "0x8000000");
    EXPECT_STREQ(parser.partitions[5].size, "0x400000");
    EXPECT_STREQ(parser.partitions[8].file, "\"490154203237518");
    EXPECT_STREQ(parser.partitions[9].file, "rpmb/ckdata.bin");
}

} // namespace
