// Function tracing: entry and exit records by flags, names, failures.
#include <gtest/gtest.h>

#include <string>

#include "ostrel/LogHelper.h"
#include "ostrel/LoggingException.h"
#include "support/LoggerFixture.h"
#include "support/TextPattern.h"

namespace ostrel_test {
namespace {

using OstrelLogHelperTest = LoggerFixture;

// The marker for the time text in the patterns given to Matches, along with {n} for the duration.
const std::string kTime = "{time}";

// The flags and the handler form for one trace, plus the three records expected, one for each
// record the trace produces.
struct TraceCase {
    unsigned flags;
    bool xml;
    // Patterns of entry, inner and exit record.
    std::string enter;
    std::string inner;
    std::string exit;
};

TEST_F(OstrelLogHelperTest, FlagsShapeEntryAndExitRecords) {
    // The cases show what each flag does. 2 adds the time to the entry and exit records, 4 adds
    // the duration to the exit, 8 indents the records inside the trace by one level, and 1 alone
    // writes the bare entry and exit. 14 is 2, 4 and 8 together. In XML the entry opens a Function
    // element and the exit closes it.
    const TraceCase cases[] = {
        {2, false, "\tEnter function Work at " + kTime + "\n", "\tinside\n",
         "\tExit function Work at " + kTime + "\n"},
        {4, false, "\tEnter function Work\n", "\tinside\n", "\tExit function Work in {n}ms\n"},
        {8, false, "\tEnter function Work\n", "\t\tinside\n", "\tExit function Work\n"},
        {14, false, "\tEnter function Work at " + kTime + "\n", "\t\tinside\n",
         "\tExit function Work at " + kTime + " in {n}ms\n"},
        {1, false, "\tEnter function Work\n", "\tinside\n", "\tExit function Work\n"},
        {2, true, "<Function Name=\"Work\" Time=\"" + kTime + "\">\n",
         "<Record Severity=\"VERBOSE\">inside</Record>\n",
         "<Exit Name=\"Work\" Time=\"" + kTime + "\"/>\n</Function>\n"},
        {12, true, "<Function Name=\"Work\">\n", "<Record Severity=\"VERBOSE\">inside</Record>\n",
         "<Exit Name=\"Work\" Duration=\"{n}\"/>\n</Function>\n"},
    };
    int n = 0;
    for (const TraceCase &c : cases) {
        SCOPED_TRACE("flags " + std::to_string(c.flags) + (c.xml ? " xml" : ""));
        Captured captured;
        std::string name = "trace" + std::to_string(n++);
        ILogger *logger = LogManager::GetLogger(name.c_str());
        ASSERT_TRUE(logger->AddHandler(LogHandlerKind::CallBack, c.xml, Severity::Verbose,
                                       captured.UserData(), captured.Callback(), 0));
        // The start depth is 1, so the entry and exit carry one tab and any extra indent shows as
        // a second tab on the inner record.
        logger->SetIndent(1);
        int innerDepth = 0;
        {
            LogHelper trace("Work", logger, c.flags);
            innerDepth = logger->GetIndent();
            logger->Log(LogHandlerKind::All, Severity::Verbose, nullptr, 0, 0, false, "inside");
        }
        // The indent is applied only after the entry record is written. With flag 8 the inner
        // record is at depth 2, while the entry and exit stay at depth 1.
        EXPECT_EQ(innerDepth, (c.flags & LogHelper::kIndent) != 0 ? 2 : 1);
        // The destructor restores the depth the trace started from.
        EXPECT_EQ(logger->GetIndent(), 1);
        ASSERT_EQ(captured.texts.size(), 3u);
        EXPECT_TRUE(Matches(captured.texts[0], c.enter)) << captured.texts[0];
        EXPECT_TRUE(Matches(captured.texts[1], c.inner)) << captured.texts[1];
        EXPECT_TRUE(Matches(captured.texts[2], c.exit)) << captured.texts[2];
    }
}

// With flags 0, or with no logger, a trace writes nothing and leaves the indent alone. A null
// logger with flags 14 is accepted without failing.
TEST_F(OstrelLogHelperTest, FlagsZeroDoNothingEvenWithoutALogger) {
    ILogger *logger = CapturingLogger("off");
    {
        LogHelper inert("Work", logger, 0);
        LogHelper none("Work", nullptr, 0);
        LogHelper noLogger("Work", nullptr, 14);
    }
    EXPECT_TRUE(captured_.texts.empty());
    EXPECT_EQ(logger->GetIndent(), 0);
}

TEST_F(OstrelLogHelperTest, TraceRecordsAreVerboseAndNotForced) {
    // The handler passes Info and above, so a trace's unforced Verbose records are filtered out.
    ILogger *logger = CapturingLogger("info-only", false, Severity::Info);
    { LogHelper trace("Work", logger, 8); }
    EXPECT_TRUE(captured_.texts.empty());
}

// A 300-character name is cut to its first 256 characters in both records.
TEST_F(OstrelLogHelperTest, LongNamesAreCutTo256) {
    ILogger *logger = CapturingLogger("long");
    const std::string name(300, 'f');
    { LogHelper trace(name.c_str(), logger, 1); }
    ASSERT_EQ(captured_.texts.size(), 2u);
    EXPECT_EQ(captured_.texts[0], "Enter function " + name.substr(0, 256) + "\n");
    EXPECT_EQ(captured_.texts[1], "Exit function " + name.substr(0, 256) + "\n");
}

// The exit record and the unindent come from the destructor, so they happen during stack unwinding
// as well.
TEST_F(OstrelLogHelperTest, ExitRecordIsWrittenWhenTheFunctionThrows) {
    ILogger *logger = CapturingLogger("unwind");
    try {
        LogHelper trace("Fails", logger, 8);
        throw LoggingException("inner");
    } catch (const BaseException &) {
    }
    EXPECT_EQ(captured_.texts, (std::vector<std::string>{"Enter function Fails\n", "Exit function Fails\n"}));
    EXPECT_EQ(logger->GetIndent(), 0);
}

// After the assignment both objects carry Second's trace. Two exits for Second are written and
// none for First.
TEST_F(OstrelLogHelperTest, AssignmentTakesOverTheOtherTrace) {
    ILogger *logger = CapturingLogger("assign");
    {
        LogHelper first("First", logger, 1);
        LogHelper second("Second", logger, 1);
        first = second;
    }
    EXPECT_EQ(captured_.texts,
              (std::vector<std::string>{"Enter function First\n", "Enter function Second\n",
                                        "Exit function Second\n", "Exit function Second\n"}));
}

// A logger whose Publish throws on demand.
class ThrowingLogger : public ILogger {
public:
    // When set, the next Publish throws instead of counting.
    bool throwing = false;
    // Counts only the Publish calls that did not throw.
    int published = 0;
    const char *GetName() override { return "throwing"; }
    bool Publish(unsigned, LogRecord *) override {
        if (throwing) {
            throw LoggingException("publish failed");
        }
        ++published;
        return true;
    }
    bool Log(unsigned, int, const char *, int, unsigned, bool, const char *, ...) override { return true; }
    bool AddHandler(unsigned, bool, int, const char *, intptr_t, int) override { return false; }
    int GetIndent() override { return depth; }
    int SetIndent(int d) override { return depth = d; }
    void Indent() override { ++depth; }
    // Like the library's loggers, the depth stops at zero.
    int Unindent() override { return depth > 0 ? --depth : depth; }
    int depth = 0;
};

// The entry record is published before anything is indented. A throw there leaves the constructor
// with the depth untouched at 0.
TEST_F(OstrelLogHelperTest, ThrowingPublishPassesFromTheConstructorButNotTheDestructor) {
    ThrowingLogger logger;
    logger.throwing = true;
    EXPECT_THROW(LogHelper("Work", &logger, 8), LoggingException);
    // Nothing was indented for a trace that never started.
    EXPECT_EQ(logger.depth, 0);

    logger.throwing = false;
    {
        LogHelper trace("Work", &logger, 8);
        logger.throwing = true;
    }
    // The exit Publish threw inside the destructor, which did not let it out. Only the entry was
    // counted, and the unindent still ran.
    EXPECT_EQ(logger.published, 1);
    EXPECT_EQ(logger.depth, 0);
}

} // namespace
} // namespace ostrel_test
