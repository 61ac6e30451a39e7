// Handlers built directly: construction texts and delivery results, which
// the logger itself never reports.
#include <gtest/gtest.h>

#include <string>

#include "CallBackLogHandler.h"
#include "FileLogHandler.h"
#include "MsmqLogHandler.h"
#include "SimpleLogRecord.h"
#include "SocketLogHandler.h"
#include "ostrel/LoggingException.h"
#include "support/TestQueue.h"
#include "vrdn/testing/ScopedEnv.h"
#include "vrdn/testing/TempDir.h"

namespace {

// Each test gets its own temp folder, with VRDN_PROGRAM_INI pointing at a program.ini inside it
// for the test's duration.
class OstrelHandlerInternalsTest : public ::testing::Test {
protected:
    vrdn::testing::TempDir dir_;
    vrdn::testing::ScopedEnv ini_{"VRDN_PROGRAM_INI", (dir_ / "program.ini").string()};
};

// Runs make and returns the message of the LoggingException it throws, or "no exception" when it
// returns normally; other exception types pass through.
template <class Make> std::string ConstructionFailure(Make make) {
    try {
        make();
    } catch (const LoggingException &e) {
        return e.GetErrorMessage();
    }
    return "no exception";
}

TEST_F(OstrelHandlerInternalsTest, NullTargetsThrowAtConstruction) {
    EXPECT_EQ(ConstructionFailure([] { FileLogHandler h(false, 1, nullptr, false, false); }),
              "Log file name is NULL");
    EXPECT_EQ(ConstructionFailure([] { CallBackLogHandler h(nullptr, 1, false, nullptr); }),
              "Log callback function is NULL");
    EXPECT_EQ(ConstructionFailure([] { SocketLogHandler h(1, nullptr, 80, false); }),
              "Log host name is NULL");
    EXPECT_EQ(ConstructionFailure([] { MsmqLogHandler h(nullptr, 1); }), "Queue path is NULL");
    // With the fourth argument true, a null file name is accepted.
    EXPECT_NO_THROW(FileLogHandler(false, 1, nullptr, true, false));
}

// Throws an int, not a LoggingException; Publish must still return false rather than let it
// escape.
void Throwing(void *, const char *) { throw 1; }
// Counts calls through the user-data pointer, which must point at an int.
void Quiet(void *count, const char *) { ++*static_cast<int *>(count); }

TEST_F(OstrelHandlerInternalsTest, CallbackResults) {
    SimpleLogRecord info("m", 2, 0, nullptr, 0, 0, false, 0);
    CallBackLogHandler throwing(&Throwing, 1, false, nullptr);
    EXPECT_FALSE(throwing.Publish(&info));

    int calls = 0;
    CallBackLogHandler quiet(&Quiet, 3, false, &calls);
    // A filtered record counts as handled.
    EXPECT_TRUE(quiet.Publish(&info));
    EXPECT_EQ(calls, 0);

    // Records keep views of the caller's texts: the text outlives them.
    const std::string longest(8192, 'x');
    SimpleLogRecord deep(longest.c_str(), 4, 0, nullptr, 0, 0, false, 250);
    // Severity 4 passes the minimum of 3, yet this 8192-character record with last argument 250
    // gives false and the callback never runs.
    EXPECT_FALSE(quiet.Publish(&deep));
    EXPECT_EQ(calls, 0);
}

TEST_F(OstrelHandlerInternalsTest, UndeliverableRecordsGiveFalse) {
    SimpleLogRecord info("m", 2, 0, nullptr, 0, 0, false, 0);
    // Last argument true and false both give false for a host that cannot be resolved.
    SocketLogHandler unresolved(1, "a..b", 9, true);
    EXPECT_FALSE(unresolved.Publish(&info));
    SocketLogHandler unresolvedPerRecord(1, "a..b", 9, false);
    EXPECT_FALSE(unresolvedPerRecord.Publish(&info));

    const std::string missing = (dir_ / "none" / "x.log").string();
    FileLogHandler file(false, 1, missing.c_str(), false, false);
    EXPECT_FALSE(file.Publish(&info));
    // A second attempt on the missing folder also gives false, not success or an exception.
    EXPECT_FALSE(file.Publish(&info));
}

TEST_F(OstrelHandlerInternalsTest, QueueSendsNeverBlock) {
    // Room for one message of at most 64 bytes.
    ostrel_test::TestQueue queue(1, 64);
    const std::wstring path = queue.WideName();
    MsmqLogHandler handler(path.c_str(), 1);
    SimpleLogRecord first("first", 2, 0, nullptr, 0, 0, false, 0);
    SimpleLogRecord second("second", 2, 1, nullptr, 0, 0, false, 0);
    EXPECT_TRUE(handler.Publish(&first));
    // Full: EAGAIN at once, where a blocking send would hang this test.
    EXPECT_FALSE(handler.Publish(&second));
    std::string message;
    ASSERT_TRUE(queue.Receive(message));
    // Longer than the queue's message size.
    const std::string text(100, 'l');
    SimpleLogRecord longer(text.c_str(), 2, 2, nullptr, 0, 0, false, 0);
    EXPECT_FALSE(handler.Publish(&longer));
    // The failed oversize send took no slot: once Receive emptied the queue, the next record is
    // accepted.
    EXPECT_TRUE(handler.Publish(&second));
}

TEST_F(OstrelHandlerInternalsTest, QueueFormatNames) {
    struct Case {
        std::wstring path;
        const char *name; // nullptr: refused
    };
    const Case cases[] = {
        {L"log", "/log"},
        {L"/log", "/log"},
        {L"\u00e9t\u00e9", "/\xc3\xa9t\xc3\xa9"},
        {L"\U0001F600", "/\xf0\x9f\x98\x80"},
        {std::wstring(254, L'q'), nullptr},
        {L"", nullptr},
        {L"/", nullptr},
        {L"a/b", nullptr},
        {L"//", nullptr},
        {std::wstring(255, L'q'), nullptr},
        {std::wstring(1, wchar_t(0xDC00)), nullptr},
        {std::wstring(1, wchar_t(0x110000)), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.size());
        // This case's expected name is built at run time rather than listed; the 255-character
        // path is refused, so 254 is the limit.
        if (c.path.size() == 254) {
            // The longest name: '/' and 254 bytes.
            EXPECT_EQ(MsmqLogHandler::FormatName(c.path.c_str()), "/" + std::string(254, 'q'));
            continue;
        }
        if (c.name != nullptr) {
            EXPECT_EQ(MsmqLogHandler::FormatName(c.path.c_str()), c.name);
        } else {
            // Each case marked nullptr must throw LoggingException instead of returning a name.
            EXPECT_THROW(MsmqLogHandler::FormatName(c.path.c_str()), LoggingException);
        }
    }
}

} // namespace
