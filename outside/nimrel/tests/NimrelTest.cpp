/*
 * Tests the nimrel C interface end to end with gtest. Each test writes a script into a temporary
 * directory, loads it with LoadUsbDownloadXML, and reads back the commands with
 * GetNumCommandDescriptor and GetCommandDescriptor into descriptors from AllocateMem. The loaded
 * script is state the library keeps between calls, so the fixture unloads it when each test ends.
 * Failures are checked through captured stderr, whose lines read "nimrel: <path>:<line>:
 * <reason>". The cases cover refused scripts, the size and partition limits, bad arguments, writes
 * into descriptor copies, replacement by a second load, and the example in the documentation.
 */
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nimrel/nimrel_abi.h"
#include "vrdn/testing/StderrCapture.h"
#include "vrdn/testing/TempDir.h"

namespace {

std::string Script(const std::string &body) {
    return "<UsbDownload version=\"1\">" + body + "</UsbDownload>";
}

// A descriptor from the library, freed at scope end.
class Descriptor {
public:
    // AllocateMem is expected to return nonzero here, and 0 for a null pointer as
    // BadCallsFailAndAreSafe shows. The destructor frees through DeallocateMem, which takes the
    // pointer's address.
    Descriptor() { EXPECT_NE(AllocateMem(&command_), 0); }
    ~Descriptor() { DeallocateMem(&command_); }
    NimrelCommand *operator->() const { return command_; }
    NimrelCommand *get() const { return command_; }

private:
    NimrelCommand *command_ = nullptr;
};

class NimrelTest : public ::testing::Test {
protected:
    // Unloads after each test so that no test sees the script an earlier one loaded.
    ~NimrelTest() override { UnLoadUsbDownloadXML(); }
    // Loads text as a script file; the stderr lines in err.
    int Load(const std::string &text, std::string *err = nullptr, const std::string &name = "s.xml") {
        // Uses one file name by default, so path_ is known for the expected message and a later
        // Load overwrites the earlier file.
        path_ = dir_.WriteFile(name, text).string();
        // The capture covers only the LoadUsbDownloadXML call, so err holds just what that load
        // wrote.
        vrdn::testing::StderrCapture capture;
        const int result = LoadUsbDownloadXML(path_.c_str());
        if (err) {
            *err = capture.Text();
        }
        return result;
    }
    vrdn::testing::TempDir dir_;
    std::string path_;
};

struct Refused {
    const char *label;
    std::string xml;
    // Holds the expected text that follows "<path>:" in the single stderr line.
    std::string line; // "<line>: <reason>"
};

class RefusedScript : public NimrelTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedScript, FailsWithFileLineAndReasonAndLoadsNothing) {
    const Refused &c = GetParam();
    // A valid one-command script is loaded first so the test can show that a refused load also
    // drops what was loaded before: the count goes from 1 to 0.
    ASSERT_EQ(Load(Script("<Command name=\"a\"/>")), 0);
    ASSERT_EQ(GetNumCommandDescriptor(), 1);
    std::string err;
    EXPECT_NE(Load(c.xml, &err), 0) << c.label;
    EXPECT_EQ(err, "nimrel: " + path_ + ":" + c.line + "\n") << c.label;
    EXPECT_EQ(GetNumCommandDescriptor(), 0) << c.label;
}

// Each string is one byte past its field: 1024 bytes against a 1023-byte limit, and 16 against 15.
const std::string k1024(1024, 'c');
const std::string k16(16, 'n');

INSTANTIATE_TEST_SUITE_P(
    Nimrel, RefusedScript,
    ::testing::Values(
        Refused{"not well-formed", "<UsbDownload version=\"1\">\n<Command name=\"a\">\n</UsbDownload>",
                "3: not well-formed: Start-end tags mismatch"},
        Refused{"doctype", "<!DOCTYPE x [<!ENTITY e \"boom\">]>\n<UsbDownload version=\"1\"/>",
                "1: a DOCTYPE is not allowed"},
        Refused{"another root", "<Download version=\"1\"/>",
                "1: root element must be <UsbDownload>, not <Download>"},
        Refused{"two roots", "<UsbDownload version=\"1\"/>\n<UsbDownload version=\"1\"/>",
                "2: more than one root element"},
        Refused{"no version", "<UsbDownload/>", "1: version must be \"1\""},
        Refused{"version 2", "<UsbDownload version=\"2\"/>", "1: version must be \"1\""},
        Refused{"unknown element", Script("\n<Commands/>"), "2: unknown element <Commands> in <UsbDownload>"},
        Refused{"unknown attribute", Script("<Command name=\"a\" verbose=\"1\"/>"),
                "1: unknown attribute 'verbose' of <Command>"},
        Refused{"unknown partition attribute",
                Script("<Command name=\"a\"><Partition size=\"1\"/></Command>"),
                "1: unknown attribute 'size' of <Partition>"},
        Refused{"command without name", Script("<Command/>"), "1: <Command> without a name"},
        Refused{"bad flag", Script("<Command name=\"a\" default=\"yes\"/>"),
                "1: default must be true, false, 1 or 0"},
        Refused{"bad update flag", Script("<Command name=\"a\" updateCmdline=\"TRUE\"/>"),
                "1: updateCmdline must be true, false, 1 or 0"},
        Refused{"address with text", Script("<Command name=\"a\" tableAddress=\"0x10z\"/>"),
                "1: tableAddress is not a number"},
        Refused{"negative address", Script("<Command name=\"a\" tableAddress=\"-1\"/>"),
                "1: tableAddress is not a number"},
        Refused{"address above 32 bits", Script("<Command name=\"a\" tableAddress=\"0x100000000\"/>"),
                "1: tableAddress does not fit 32 bits"},
        Refused{"name of 16", Script("<Command name=\"a\"><Partition name=\"" + k16 + "\"/></Command>"),
                "1: partition name longer than 15 bytes"},
        Refused{"command line of 1024",
                Script("<Command name=\"a\"><CmdLine>" + k1024 + "</CmdLine></Command>"),
                "1: command line longer than 1023 bytes"},
        Refused{"image of 1024", Script("<Command name=\"a\"><Partition image=\"" + k1024 + "\"/></Command>"),
                "1: image longer than 1023 bytes"},
        Refused{"two command lines",
                Script("<Command name=\"a\"><CmdLine>x</CmdLine>\n<CmdLine>y</CmdLine></Command>"),
                "2: more than one <CmdLine> in a command"},
        Refused{"element in a command line", Script("<Command name=\"a\"><CmdLine><b/></CmdLine></Command>"),
                "1: unexpected content in <CmdLine>"},
        Refused{"text in a command", Script("<Command name=\"a\">text</Command>"),
                "1: unexpected content in <Command>"},
        Refused{"NUL reference", Script("<Command name=\"a&#x00;b\"/>"), "1: NUL character"},
        Refused{"processing instruction", Script("<?pi x?>"), "1: unexpected content in <UsbDownload>"}));

TEST_F(NimrelTest, SixtyFourPartitionsLoadAndSixtyFiveDoNot) {
    std::string partitions;
    for (int i = 0; i < 64; ++i) {
        partitions += "<Partition name=\"p\"/>\n";
    }
    ASSERT_EQ(Load(Script("<Command name=\"create\">" + partitions + "</Command>")), 0);
    Descriptor command;
    ASSERT_EQ(GetCommandDescriptor(command.get(), 0), 0);
    EXPECT_EQ(command->partitionCount, 64u);
    std::string err;
    EXPECT_NE(Load(Script("<Command name=\"create\">" + partitions + "<Partition/></Command>"), &err), 0);
    EXPECT_EQ(err, "nimrel: " + path_ + ":65: more than 64 partitions in a command\n");
}

TEST_F(NimrelTest, FileAboveOneMebibyteIsRefusedBeforeParsing) {
    const std::string comment = "<!--" + std::string(1024 * 1024, 'x') + "-->";
    std::string err;
    EXPECT_NE(Load(Script(comment), &err), 0);
    EXPECT_EQ(err, "nimrel: " + path_ + ":0: file larger than 1 MiB\n");
    // Exactly the bound still loads.
    std::string fits = Script("");
    // The comment goes before the closing tag and is sized so the file is exactly 1024*1024 bytes.
    // Here 7 is the length of "<!--" plus "-->", so fits.size() + 7 + (1 MiB - fits.size() - 7)
    // adds up to the bound.
    fits.insert(fits.size() - std::string("</UsbDownload>").size(),
                "<!--" + std::string(1024 * 1024 - fits.size() - 7, 'x') + "-->");
    ASSERT_EQ(fits.size(), 1024u * 1024u);
    EXPECT_EQ(Load(fits), 0);
}

TEST_F(NimrelTest, MissingFileAndNullPathFail) {
    vrdn::testing::StderrCapture capture;
    const std::string missing = (dir_ / "none.xml").string();
    EXPECT_NE(LoadUsbDownloadXML(missing.c_str()), 0);
    // A null path fails without writing to stderr, since the captured text holds only the missing
    // file's line.
    EXPECT_NE(LoadUsbDownloadXML(nullptr), 0);
    EXPECT_EQ(capture.Text(), "nimrel: " + missing + ":0: cannot be opened\n");
}

TEST_F(NimrelTest, FieldsOfEveryKindInScriptOrder) {
    ASSERT_EQ(
        Load("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c -->\n" +
             Script("<Command name=\"create\" default=\"1\" tableAddress=\"0x07D00000\">"
                    "<CmdLine>\n  head mtdparts=x: &amp; </CmdLine>"
                    "<Partition name=\"boot\" address=\"-\" length=\"5M\" attributes=\"ro\"/>"
                    "<Partition/>"
                    "</Command>"
                    "<Command name=\"flash\" updateCmdline=\"true\"><!-- x -->"
                    "<Partition name=\"system\" image=\"sys.img\"/></Command>"
                    "<Command name=\"append\" default=\"false\" updateCmdline=\"0\" tableAddress=\"010\"/>"
                    "<Command name=\"\"/>")),
        0);
    ASSERT_EQ(GetNumCommandDescriptor(), 4);
    Descriptor create;
    ASSERT_EQ(GetCommandDescriptor(create.get(), 0), 0);
    EXPECT_STREQ(create->name, "create");
    EXPECT_STREQ(create->cmdline, "head mtdparts=x: &");
    EXPECT_EQ(create->useDefault, 1);
    EXPECT_EQ(create->updateCmdline, 0);
    EXPECT_EQ(create->hasTableAddress, 1);
    EXPECT_EQ(create->tableAddress, 0x07D00000u);
    ASSERT_EQ(create->partitionCount, 2u);
    EXPECT_STREQ(create->partitions[0]->name, "boot");
    EXPECT_STREQ(create->partitions[0]->start, "-");
    EXPECT_STREQ(create->partitions[0]->length, "5M");
    EXPECT_STREQ(create->partitions[0]->attributes, "ro");
    EXPECT_STREQ(create->partitions[0]->image, "");
    for (const char *field :
         {create->partitions[1]->name, create->partitions[1]->start, create->partitions[1]->length,
          create->partitions[1]->attributes, create->partitions[1]->image}) {
        EXPECT_STREQ(field, "");
    }
    // Only partitionCount entries are filled, and the entry after them is null.
    EXPECT_EQ(create->partitions[2], nullptr);

    Descriptor flash;
    ASSERT_EQ(GetCommandDescriptor(flash.get(), 1), 0);
    EXPECT_STREQ(flash->name, "flash");
    EXPECT_EQ(flash->updateCmdline, 1);
    EXPECT_EQ(flash->hasTableAddress, 0);
    ASSERT_EQ(flash->partitionCount, 1u);
    EXPECT_STREQ(flash->partitions[0]->image, "sys.img");

    Descriptor append;
    ASSERT_EQ(GetCommandDescriptor(append.get(), 2), 0);
    EXPECT_EQ(append->useDefault, 0);
    EXPECT_EQ(append->tableAddress, 8u); // a leading 0 is octal
    Descriptor empty;
    ASSERT_EQ(GetCommandDescriptor(empty.get(), 3), 0);
    EXPECT_STREQ(empty->name, "");
}

TEST_F(NimrelTest, DescriptorsAreCopiesTheProgramMayWriteInto) {
    ASSERT_EQ(
        Load(Script("<Command name=\"create\"><Partition name=\"cache\" length=\"data.bin\"/></Command>")),
        0);
    {
        Descriptor first;
        ASSERT_EQ(GetCommandDescriptor(first.get(), 0), 0);
        // Writes go into the descriptor's own buffers. The refill and the second descriptor below
        // show that the script the library holds is left as loaded.
        std::snprintf(first->partitions[0]->length, NIMREL_TEXT_FIELD, "0x%x", 0x44c);
        std::snprintf(first->name, NIMREL_TEXT_FIELD, "changed");
        // A second fill of the same descriptor gives the script's values again.
        ASSERT_EQ(GetCommandDescriptor(first.get(), 0), 0);
        EXPECT_STREQ(first->partitions[0]->length, "data.bin");
        // The field is left changed when first is freed, so the fill of second shows that freeing
        // a written descriptor does not carry the change over.
        std::snprintf(first->partitions[0]->length, NIMREL_TEXT_FIELD, "0x%x", 0x44c);
    }
    Descriptor second;
    ASSERT_EQ(GetCommandDescriptor(second.get(), 0), 0);
    EXPECT_STREQ(second->name, "create");
    EXPECT_STREQ(second->partitions[0]->length, "data.bin");
}

TEST_F(NimrelTest, BadCallsFailAndAreSafe) {
    // Each null pointer, empty state and bad index below must give an error or do nothing.
    EXPECT_EQ(AllocateMem(nullptr), 0);
    DeallocateMem(nullptr);
    NimrelCommand *none = nullptr;
    DeallocateMem(&none);
    UnLoadUsbDownloadXML();
    EXPECT_EQ(GetNumCommandDescriptor(), 0);
    Descriptor command;
    EXPECT_NE(GetCommandDescriptor(command.get(), 0), 0); // nothing loaded
    ASSERT_EQ(Load(Script("<Command name=\"a\"/>")), 0);
    EXPECT_NE(GetCommandDescriptor(nullptr, 0), 0);
    // Both -1 and 1 are out of range for a one-command script.
    EXPECT_NE(GetCommandDescriptor(command.get(), -1), 0);
    EXPECT_NE(GetCommandDescriptor(command.get(), 1), 0);
    EXPECT_EQ(GetCommandDescriptor(command.get(), 0), 0);
    UnLoadUsbDownloadXML();
    EXPECT_EQ(GetNumCommandDescriptor(), 0);
    EXPECT_NE(GetCommandDescriptor(command.get(), 0), 0);
}

TEST_F(NimrelTest, SecondLoadReplacesTheFirst) {
    ASSERT_EQ(Load(Script("<Command name=\"a\"/><Command name=\"b\"/>")), 0);
    // The second load replaces the first rather than adding to it, so only "c" remains.
    ASSERT_EQ(Load(Script("<Command name=\"c\"/>")), 0);
    ASSERT_EQ(GetNumCommandDescriptor(), 1);
    Descriptor command;
    ASSERT_EQ(GetCommandDescriptor(command.get(), 0), 0);
    EXPECT_STREQ(command->name, "c");
}

TEST_F(NimrelTest, TheDocumentedExampleLoads) {
    // Takes the body of the first ```xml fenced block in the markdown as the script. The block
    // must load as three commands, the first with four partitions.
    std::ifstream doc(std::string(NIMREL_DOCS_DIR) + "/xml-script.md");
    ASSERT_TRUE(doc);
    std::stringstream text;
    text << doc.rdbuf();
    const std::string markdown = text.str();
    const std::string open = "```xml\n";
    const size_t begin = markdown.find(open);
    ASSERT_NE(begin, std::string::npos);
    const size_t end = markdown.find("```", begin + open.size());
    ASSERT_NE(end, std::string::npos);
    std::string err;
    ASSERT_EQ(Load(markdown.substr(begin + open.size(), end - begin - open.size()), &err), 0) << err;
    ASSERT_EQ(GetNumCommandDescriptor(), 3);
    Descriptor create;
    ASSERT_EQ(GetCommandDescriptor(create.get(), 0), 0);
    EXPECT_STREQ(create->name, "create");
    EXPECT_EQ(create->partitionCount, 4u);
}

} // namespace
