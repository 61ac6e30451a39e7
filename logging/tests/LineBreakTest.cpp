// The [Logging] clean-up of line breaks, applied to "a\r\nb".
#include <gtest/gtest.h>

#include <string>

#include "support/LoggerFixture.h"

namespace ostrel_test {
namespace {

struct LineBreakCase {
    const char *label;
    const char *ini; // nullptr: no ini file at all
    const char *logged;
};

const LineBreakCase kCases[] = {
    {"no file", nullptr, "a\r\nb"},
    {"no section", "[Other]\nReplace=remove\n", "a\r\nb"},
    {"missing key", "[Logging]\nNewline=x\n", "a\r\nb"},
    {"remove", "[Logging]\nReplace=remove\n", "ab"},
    {"remove in any case", "[logging]\nREPLACE=ReMoVe\n", "ab"},
    {"other value", "[Logging]\nReplace=strip\n", "a\r\nb"},
    {"replace", "[Logging]\nReplace=replace\nNewline=<LF>\nCarriage=<CR>\n", "a<CR><LF>b"},
    {"replace six characters", "[Logging]\nReplace=Replace\nNewline=123456\nCarriage=abcdef\n",
     "aabcdef123456b"},
    {"seven characters fail", "[Logging]\nReplace=replace\nNewline=1234567\nCarriage=abcdefg\n",
     "a[cr][lf]b"},
    {"missing keys delete", "[Logging]\nReplace=replace\n", "ab"},
    {"empty values delete", "[Logging]\nReplace=replace\nNewline=\nCarriage=\n", "ab"},
    {"quoted values", "[Logging]\nReplace=\"replace\"\nNewline=' '\nCarriage=\"\"\n", "a b"},
    // The replacement holds the character it replaces: the search goes on
    // behind it instead of finding it again.
    {"replacement holds a carriage return", "[Logging]\nReplace=replace\nNewline=|\nCarriage=<\r>\n",
     "a<\r>|b"},
};

using OstrelLineBreakTest = LoggerFixture;

// Each case gets its own logger, and creating a logger reads the [Logging] section, so the ini
// written just above is the one in force for that case's message.
TEST_F(OstrelLineBreakTest, SettingsCleanMessages) {
    int n = 0;
    for (const LineBreakCase &c : kCases) {
        SCOPED_TRACE(c.label);
        // Every case reads its Replace key, so no mode carries over from the
        // one before.
        std::filesystem::remove(ini_);
        // The "no file" case has a null ini, so nothing is written and the file stays deleted.
        if (c.ini != nullptr) {
            WriteIni(c.ini);
        }
        Captured captured;
        // The counter gives names clean0, clean1 and so on. Each Captured then gets a handler on a
        // logger of its own, and no handler is left pointing at an earlier case's Captured.
        std::string name = "clean" + std::to_string(n++);
        ILogger *logger = LogManager::GetLogger(name.c_str());
        // A plain-text callback handler with minimum severity 1, which lets the unforced Info
        // record through.
        ASSERT_TRUE(logger->AddHandler(LogHandlerKind::CallBack, false, 1, captured.UserData(),
                                       captured.Callback(), 0));
        logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, 0, false, "a\r\nb");
        ASSERT_EQ(captured.texts.size(), 1u);
        // In the short form the delivered text is the cleaned message followed by a newline. For
        // the "replace" case that is "a<CR><LF>b\n".
        EXPECT_EQ(captured.texts[0], std::string(c.logged) + "\n");
    }
}

// Cleaning is shared by all loggers: the later GetLogger calls change what the logger named
// "first" does.
TEST_F(OstrelLineBreakTest, UnreadableReplaceKeepsThePreviousMode) {
    WriteIni("[Logging]\nReplace=remove\n");
    ILogger *logger = CapturingLogger("first");
    // Nine characters fill the 10-character buffer: the read fails.
    WriteIni("[Logging]\nReplace=replace12\n");
    // The failed read leaves remove in force, so this first message comes out as "ab".
    LogManager::GetLogger("second");
    logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, 0, false, "a\r\nb");
    WriteIni("[Logging]\nReplace=nothing\n");
    // "nothing" is read successfully but is neither remove nor replace, so cleaning stops and the
    // raw "a\r\nb" is delivered.
    LogManager::GetLogger("third");
    logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, 0, false, "a\r\nb");
    EXPECT_EQ(captured_.texts, (std::vector<std::string>{"ab\n", "a\r\nb\n"}));
}

TEST_F(OstrelLineBreakTest, EveryNamedGetLoggerRereadsForAllLoggers) {
    ILogger *logger = CapturingLogger("old");
    logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, 0, false, "a\nb");
    WriteIni("[Logging]\nReplace=replace\nNewline=/\n");
    // A null name returns no logger and does not reread the section, so the second message is
    // still unchanged.
    LogManager::GetLogger(nullptr);
    logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, 0, false, "a\nb");
    // Asking for an existing logger reads the section too.
    LogManager::GetLogger("old");
    // Only after the named call does Newline=/ apply and turn "a\nb" into "a/b".
    logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, 0, false, "a\nb");
    EXPECT_EQ(captured_.texts, (std::vector<std::string>{"a\nb\n", "a\nb\n", "a/b\n"}));
}

// 2000 newlines are logged through "%s", and each becomes the four characters "<lf>". The callback
// must receive all 8000 characters plus the trailing newline, with no cut.
TEST_F(OstrelLineBreakTest, CleanedMessageMayOutgrowTheFormatBuffer) {
    WriteIni("[Logging]\nReplace=replace\nNewline=<lf>\n");
    ILogger *logger = CapturingLogger("grow");
    const std::string breaks(2000, '\n');
    logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, 0, false, "%s", breaks.c_str());
    std::string expected;
    for (int i = 0; i < 2000; ++i) {
        expected += "<lf>";
    }
    ASSERT_EQ(captured_.texts.size(), 1u);
    EXPECT_EQ(captured_.texts[0], expected + "\n");
}

} // namespace
} // namespace ostrel_test
