// The text and XML forms of a logged record, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "support/LoggerFixture.h"
#include "support/TextPattern.h"

namespace ostrel_test {
namespace {

// One record to log: its detail bits, handler form, severity, depth, message, file, and the exact
// text expected.
struct FormCase {
    const char *label;
    unsigned detail;
    bool xml;
    int severity;
    int depth;
    const char *message;
    const char *file;
    // {time}, {tid} and {pid} stand for the record's time text and ids.
    const char *expected;
};

// In the short form, Info, Off, Verbose and negative severities get no prefix. Warning, Error,
// Fatal and higher unknown values get "!NAME: " or "!number: ". Depth adds one tab per level in
// text but nothing in XML, and XML escapes markup in the message and the file. Each detail bit
// adds one line; 63 sets all six. Bit 64 adds no line but still gives the detailed layout.
const FormCase kForms[] = {
    {"short info", 0, false, Severity::Info, 0, "hello", "a.cpp", "hello\n"},
    {"short off", 0, false, Severity::Off, 0, "hello", "a.cpp", "hello\n"},
    {"short verbose indented", 0, false, Severity::Verbose, 2, "hello", "a.cpp", "\t\thello\n"},
    {"short warning", 0, false, Severity::Warning, 0, "hello", "a.cpp", "!WARNING: hello\n"},
    {"short error indented", 0, false, Severity::Error, 1, "hello", "a.cpp", "\t!ERROR: hello\n"},
    {"short fatal", 0, false, Severity::Fatal, 0, "hello", "a.cpp", "!FATAL: hello\n"},
    {"short unknown high", 0, false, 7, 0, "hello", "a.cpp", "!7: hello\n"},
    {"short unknown low", 0, false, -1, 0, "hello", "a.cpp", "hello\n"},
    {"short plain keeps markup", 0, false, Severity::Info, 0, "a<b & \"c\">", "a.cpp", "a<b & \"c\">\n"},
    {"short xml", 0, true, Severity::Info, 3, "hello", "a.cpp", "<Record Severity=\"INFO\">hello</Record>\n"},
    {"short xml unknown", 0, true, 9, 0, "hello", "a.cpp", "<Record Severity=\"9\">hello</Record>\n"},
    {"short xml escapes", 0, true, Severity::Info, 0, "</Record><Record>&\"", "a.cpp",
     "<Record Severity=\"INFO\">&lt;/Record&gt;&lt;Record&gt;&amp;&quot;</Record>\n"},
    {"sequence", RecordDetail::Sequence, false, Severity::Info, 1, "hello", "a.cpp",
     "\n\tSequence: 0\n\t!INFO: hello\n"},
    {"time", RecordDetail::Time, false, Severity::Verbose, 0, "hello", "a.cpp",
     "\nTime: {time}\n!VERBOSE: hello\n"},
    {"severity", RecordDetail::SeverityName, false, Severity::Off, 0, "hello", "a.cpp",
     "\nSeverity: OFF\n!OFF: hello\n"},
    {"file and line", RecordDetail::FileAndLine, false, Severity::Info, 2, "hello", "a.cpp",
     "\n\t\tFile: a.cpp\n\t\tLine: 42\n\t\t!INFO: hello\n"},
    {"no file", RecordDetail::FileAndLine, false, Severity::Info, 0, "hello", nullptr,
     "\nFile: \nLine: 42\n!INFO: hello\n"},
    {"thread", RecordDetail::Thread, false, Severity::Info, 0, "hello", "a.cpp",
     "\nThread: {tid}\n!INFO: hello\n"},
    {"process", RecordDetail::Process, false, Severity::Info, 0, "hello", "a.cpp",
     "\nProcess: {pid}\n!INFO: hello\n"},
    {"unknown bit only", 64, false, Severity::Info, 0, "hello", "a.cpp", "\n!INFO: hello\n"},
    {"all plain", 63, false, Severity::Error, 1, "hello", "a.cpp",
     "\n\tSequence: 0\n\tTime: {time}\n\tSeverity: ERROR\n\tFile: a.cpp\n\tLine: 42\n\tThread: {tid}\n"
     "\tProcess: {pid}\n\t!ERROR: hello\n"},
    {"all xml", 63, true, Severity::Error, 1, "hello", "a.cpp",
     "<Record Severity=\"ERROR\" Sequence=\"0\" Time=\"{time}\" File=\"a.cpp\" Line=\"42\" Thread=\"{tid}\" "
     "Process=\"{pid}\">hello</Record>\n"},
    {"xml severity bit adds nothing", RecordDetail::SeverityName, true, Severity::Warning, 0, "hello",
     "a.cpp", "<Record Severity=\"WARNING\">hello</Record>\n"},
    {"xml escapes file", RecordDetail::FileAndLine, true, Severity::Info, 0, "<m>", "x&\"y\".cpp",
     "<Record Severity=\"INFO\" File=\"x&amp;&quot;y&quot;.cpp\" Line=\"42\">&lt;m&gt;</Record>\n"},
};

// Puts the current thread and process ids in place of {tid} and {pid}, and leaves {time} for
// Matches. The search resumes after the inserted text so that text is never scanned again.
std::string Expand(const char *expected) {
    std::string pattern = expected;
    auto put = [&](const std::string &from, const std::string &to) {
        for (size_t pos = pattern.find(from); pos != std::string::npos;
             pos = pattern.find(from, pos + to.size())) {
            pattern.replace(pos, from.size(), to);
        }
    };
    put("{tid}", std::to_string(::gettid()));
    put("{pid}", std::to_string(::getpid()));
    return pattern;
}

using OstrelRecordFormTest = LoggerFixture;

// Every form uses a new logger, so "Sequence: 0" in the expected texts holds.
TEST_F(OstrelRecordFormTest, EveryFormMatchesItsText) {
    int n = 0;
    for (const FormCase &form : kForms) {
        SCOPED_TRACE(form.label);
        Captured captured;
        std::string name = "form" + std::to_string(n++);
        ILogger *logger = LogManager::GetLogger(name.c_str());
        ASSERT_TRUE(logger->AddHandler(LogHandlerKind::CallBack, form.xml, Severity::Verbose,
                                       captured.UserData(), captured.Callback(), 0));
        // The depth is set before logging. Text forms indent each line by it, and the XML form
        // ignores it.
        logger->SetIndent(form.depth);
        // Forced, so severities outside the filter's range still come out.
        logger->Log(LogHandlerKind::All, form.severity, form.file, 42, form.detail, true, "%s", form.message);
        ASSERT_EQ(captured.texts.size(), 1u);
        EXPECT_TRUE(Matches(captured.texts[0], Expand(form.expected))) << "got: " << captured.texts[0];
    }
}

// The arguments are applied printf-style: %.*s with precision 2 cuts "abc" to "ab".
TEST_F(OstrelRecordFormTest, FormatArgumentsAreApplied) {
    ILogger *logger = CapturingLogger("printf");
    logger->Log(LogHandlerKind::All, Severity::Warning, nullptr, 0, 0, false, "[Port%d]%s->%.*s", 3, "Serial",
                2, "abc");
    EXPECT_EQ(captured_.texts, std::vector<std::string>{"!WARNING: [Port3]Serial->ab\n"});
}

// A handler's minimum severity, the record's severity and forced flag, and whether the record
// should be delivered.
struct FilterCase {
    int minimum;
    int severity;
    bool forced;
    bool delivered;
};

TEST_F(OstrelRecordFormTest, HandlerFilterBySeverity) {
    // Minimum 0 delivers only forced records. Minimum 3 passes Warning and above, and minimum 1
    // passes Verbose but not Off. A forced record passes whatever the minimum.
    const FilterCase cases[] = {
        {0, Severity::Fatal, false, false},   {0, Severity::Verbose, false, false},
        {0, Severity::Off, true, true},       {0, Severity::Info, true, true},
        {3, Severity::Verbose, false, false}, {3, Severity::Info, false, false},
        {3, Severity::Warning, false, true},  {3, Severity::Error, false, true},
        {3, Severity::Fatal, false, true},    {3, Severity::Info, true, true},
        {1, Severity::Off, false, false},     {1, Severity::Verbose, false, true},
    };
    int n = 0;
    for (const FilterCase &c : cases) {
        SCOPED_TRACE("minimum " + std::to_string(c.minimum) + " severity " + std::to_string(c.severity) +
                     (c.forced ? " forced" : ""));
        Captured captured;
        std::string name = "filter" + std::to_string(n++);
        ILogger *logger = LogManager::GetLogger(name.c_str());
        ASSERT_TRUE(logger->AddHandler(LogHandlerKind::CallBack, false, c.minimum, captured.UserData(),
                                       captured.Callback(), 0));
        logger->Log(LogHandlerKind::All, c.severity, nullptr, 0, 0, c.forced, "m");
        EXPECT_EQ(captured.texts.size(), c.delivered ? 1u : 0u);
    }
}

} // namespace
} // namespace ostrel_test
