// The file handler: lazy open, truncation, the time prefix, stderr.
#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "ostrel/LoggingException.h"
#include "support/LoggerFixture.h"
#include "support/TextPattern.h"
#include "vrdn/testing/StderrCapture.h"

namespace ostrel_test {
namespace {

using vrdn::testing::TempDir;
using OstrelFileHandlerTest = LoggerFixture;

// A set low byte of param sends the file handler's output to stderr instead of a file.
constexpr intptr_t kUseStderr = 1;
// A non-zero low byte of option appends to the file instead of truncating it.
constexpr int kAppend = 1;

// The file is opened lazily. An Info record, below the Warning minimum, must not create it; the
// first passing record does.
TEST_F(OstrelFileHandlerTest, FileIsCreatedOnlyByTheFirstRecordThatPasses) {
    const auto file = dir_ / "lazy.log";
    ILogger *logger = LogManager::GetLogger("lazy");
    ASSERT_TRUE(logger->AddHandler(LogHandlerKind::File, false, Severity::Warning, file.c_str(), 0, 0));
    EXPECT_FALSE(std::filesystem::exists(file));
    logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, 0, false, "filtered");
    EXPECT_FALSE(std::filesystem::exists(file));
    logger->Log(LogHandlerKind::All, Severity::Error, nullptr, 0, 0, false, "kept");
    ASSERT_TRUE(std::filesystem::exists(file));
    const std::string text = TempDir::ReadFile(file);
    // {prefix} in the pattern matches the time prefix written before each record.
    EXPECT_TRUE(Matches(text, "{prefix}!ERROR: kept\n")) << text;
}

// Adding the handler leaves the old content. The first record truncates the file, and the second
// goes after it in the same open file.
TEST_F(OstrelFileHandlerTest, TruncatesAtTheFirstRecordNotAtCreation) {
    const auto file = dir_.WriteFile("old.log", "old line\n");
    ILogger *logger = LogManager::GetLogger("truncate");
    ASSERT_TRUE(logger->AddHandler(LogHandlerKind::File, false, 1, file.c_str(), 0, 0));
    EXPECT_EQ(TempDir::ReadFile(file), "old line\n");
    logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, 0, false, "one");
    logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, 0, false, "two");
    const std::string text = TempDir::ReadFile(file);
    EXPECT_TRUE(Matches(text, "{prefix}one\n{prefix}two\n")) << text;
}

TEST_F(OstrelFileHandlerTest, AppendKeepsWhatWasThere) {
    const auto file = dir_.WriteFile("append.log", "old line\n");
    ILogger *logger = LogManager::GetLogger("append");
    // xml is true here, so the record appears in its short XML form after the prefix.
    ASSERT_TRUE(logger->AddHandler(LogHandlerKind::File, true, 1, file.c_str(), 0, kAppend));
    logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, 0, false, "new");
    const std::string text = TempDir::ReadFile(file);
    EXPECT_TRUE(Matches(text, "old line\n{prefix}<Record Severity=\"INFO\">new</Record>\n")) << text;
}

TEST_F(OstrelFileHandlerTest, DetailedRecordsLeaveThePrefixOnItsOwnLineAndUseLineFeedsOnly) {
    const auto file = dir_ / "detail.log";
    ILogger *logger = LogManager::GetLogger("detail");
    ASSERT_TRUE(logger->AddHandler(LogHandlerKind::File, false, 1, file.c_str(), 0, 0));
    logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, RecordDetail::Sequence, false, "line");
    const std::string text = TempDir::ReadFile(file);
    // The prefix ends its own line because the detailed plain form begins with a line feed. No
    // carriage return may appear anywhere.
    EXPECT_TRUE(Matches(text, "{prefix}\nSequence: 0\n!INFO: line\n")) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST_F(OstrelFileHandlerTest, PrefixIsTheLocalTimeOfPublishing) {
    // A fixed zone makes the expected hour computable here.
    vrdn::testing::ScopedEnv zone("TZ", "UTC0");
    // tzset makes the changed TZ take effect before the handler reads local time.
    tzset();
    const auto file = dir_ / "time.log";
    ILogger *logger = LogManager::GetLogger("time");
    ASSERT_TRUE(logger->AddHandler(LogHandlerKind::File, false, 1, file.c_str(), 0, 0));
    const time_t before = time(nullptr);
    logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, 0, false, "when");
    const time_t after = time(nullptr);
    const std::string text = TempDir::ReadFile(file);
    auto prefixOf = [](time_t t) {
        struct tm utc;
        gmtime_r(&t, &utc);
        char out[16];
        snprintf(out, sizeof out, "%02d.%02d.%02d:", utc.tm_hour, utc.tm_min, utc.tm_sec);
        return std::string(out);
    };
    // The prefix is "HH.MM.SS:", 9 characters. Either second is accepted, since the clock may tick
    // between before and after.
    const std::string prefix = text.substr(0, 9);
    EXPECT_TRUE(prefix == prefixOf(before) || prefix == prefixOf(after)) << text;
}

// The first record finds no folder and is lost. The handler keeps trying, so the second record,
// after the folder exists, opens the file and holds only "found".
TEST_F(OstrelFileHandlerTest, FailedOpenIsRetriedByTheNextRecord) {
    const auto folder = dir_ / "later";
    const auto file = folder / "retry.log";
    ILogger *logger = LogManager::GetLogger("retry");
    ASSERT_TRUE(logger->AddHandler(LogHandlerKind::File, false, 1, file.c_str(), 0, 0));
    logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, 0, false, "lost");
    std::filesystem::create_directory(folder);
    logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, 0, false, "found");
    const std::string text = TempDir::ReadFile(file);
    EXPECT_TRUE(Matches(text, "{prefix}found\n")) << text;
}

TEST_F(OstrelFileHandlerTest, StandardErrorGetsPrefixedRecords) {
    ILogger *logger = LogManager::GetLogger("stderr");
    ASSERT_TRUE(logger->AddHandler(LogHandlerKind::File, false, 1, nullptr, kUseStderr, 0));
    vrdn::testing::StderrCapture capture;
    logger->Log(LogHandlerKind::All, Severity::Warning, nullptr, 0, 0, false, "to stderr");
    const std::string text = capture.Text();
    EXPECT_TRUE(Matches(text, "{prefix}!WARNING: to stderr\n")) << text;
    // Releasing the logger must leave descriptor 2 open.
    LogManager::ReleaseAllLoggers();
    // F_GETFD returns -1 on a closed descriptor, so this shows stderr was not closed with the
    // handler.
    EXPECT_NE(::fcntl(STDERR_FILENO, F_GETFD), -1);
}

TEST_F(OstrelFileHandlerTest, RefusalsComeBeforeAnyHandlerIsMade) {
    ILogger *logger = LogManager::GetLogger("refuse");
    // A file kind with no target and no stderr bit is refused.
    EXPECT_FALSE(logger->AddHandler(LogHandlerKind::File, false, 1, nullptr, 0, 0));
    // Only the low byte of param asks for stderr.
    EXPECT_FALSE(logger->AddHandler(LogHandlerKind::File, false, 1, nullptr, 0x100, 0));
    // A callback kind needs a non-zero function in param.
    EXPECT_FALSE(logger->AddHandler(LogHandlerKind::CallBack, false, 1, "data", 0, 0));
    // The socket and queue kinds both need a target.
    EXPECT_FALSE(logger->AddHandler(LogHandlerKind::Socket, false, 1, nullptr, 80, 0));
    EXPECT_FALSE(logger->AddHandler(LogHandlerKind::MessageQueue, false, 1, nullptr, 0, 0));
    // No case matches 0, 3 or 16, so the default refuses them.
    EXPECT_FALSE(logger->AddHandler(0, false, 1, "x", 1, 0));
    EXPECT_FALSE(logger->AddHandler(3, false, 1, "x", 1, 0));
    EXPECT_FALSE(logger->AddHandler(16, false, 1, "x", 1, 0));
}

void Throwing(void *, const char *) { throw LoggingException("callback failed"); }

// The first callback throws, yet Log does not throw and the second handler still receives
// "after\n".
TEST_F(OstrelFileHandlerTest, ThrowingCallbackStopsNothing) {
    ILogger *logger = LogManager::GetLogger("throwing");
    ASSERT_TRUE(logger->AddHandler(LogHandlerKind::CallBack, false, 1, nullptr,
                                   reinterpret_cast<intptr_t>(&Throwing), 0));
    ASSERT_TRUE(logger->AddHandler(LogHandlerKind::CallBack, false, 1, captured_.UserData(),
                                   captured_.Callback(), 0));
    EXPECT_NO_THROW(logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, 0, false, "after"));
    EXPECT_EQ(captured_.texts, std::vector<std::string>{"after\n"});
}

} // namespace
} // namespace ostrel_test
