// The message-queue handler against queues this test creates.
#include <gtest/gtest.h>

#include <string>

#include "ostrel/LoggingException.h"
#include "support/LoggerFixture.h"
#include "support/TestQueue.h"
#include "vrdn/platform/dynlib.h"

namespace ostrel_test {
namespace {

using OstrelQueueHandlerTest = LoggerFixture;

// Queue capacity in messages, and the largest message size in bytes, for the queues these tests
// create.
constexpr long kMessages = 4;
constexpr long kMessageSize = 8192;

// The handler takes the queue name as a wide string passed through the char pointer target. The
// pointer is valid only while path is alive.
const char *Target(const std::wstring &path) { return reinterpret_cast<const char *>(path.c_str()); }

// Returns the LoggingException message from adding a queue handler, or "no exception" if the call
// returned at all.
std::string AddFailure(ILogger *logger, const std::wstring &path) {
    try {
        logger->AddHandler(LogHandlerKind::MessageQueue, true, 1, Target(path), 0, 0);
    } catch (const LoggingException &e) {
        return e.GetErrorMessage();
    }
    return "no exception";
}

TEST_F(OstrelQueueHandlerTest, RecordsArriveAsXmlWithoutTheNul) {
    TestQueue queue(kMessages, kMessageSize);
    ILogger *logger = LogManager::GetLogger("queue");
    const std::wstring path = queue.WideName();
    // The handler is added with the XML flag off.
    ASSERT_TRUE(logger->AddHandler(LogHandlerKind::MessageQueue, false, 1, Target(path), 0, 0));
    logger->Log(LogHandlerKind::All, Severity::Warning, nullptr, 0, 0, false, "to the queue");
    std::string message;
    ASSERT_TRUE(queue.Receive(message));
    // The queue still receives the XML form, and the message holds no terminating NUL.
    EXPECT_EQ(message, "<Record Severity=\"WARNING\">to the queue</Record>\n");
}

TEST_F(OstrelQueueHandlerTest, NameWithoutLeadingSlashGetsOne) {
    TestQueue queue(kMessages, kMessageSize);
    ILogger *logger = LogManager::GetLogger("slash");
    // The name without its leading '/'. The handler puts the slash back and reaches the same
    // queue.
    const std::wstring path = queue.WideName().substr(1);
    ASSERT_TRUE(logger->AddHandler(LogHandlerKind::MessageQueue, false, 1, Target(path), 0, 0));
    logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, 0, false, "x");
    EXPECT_EQ(queue.Count(), 1);
}

// The queue holds one message of at most 64 bytes. "first" fits, "second" finds the queue full,
// and the 100-character record is too long. Both are lost without blocking or throwing.
TEST_F(OstrelQueueHandlerTest, FullQueueOrLongRecordLosesTheRecordWithoutBlocking) {
    TestQueue small(1, 64);
    ILogger *logger = LogManager::GetLogger("full");
    const std::wstring path = small.WideName();
    ASSERT_TRUE(logger->AddHandler(LogHandlerKind::MessageQueue, false, 1, Target(path), 0, 0));
    ASSERT_TRUE(logger->AddHandler(LogHandlerKind::CallBack, false, 1, captured_.UserData(),
                                   captured_.Callback(), 0));
    logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, 0, false, "first");
    logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, 0, false, "second");
    const std::string longer(100, 'l');
    logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, 0, false, "%s", longer.c_str());
    // The later handler saw all three; the queue holds only the first.
    EXPECT_EQ(captured_.texts.size(), 3u);
    std::string message;
    ASSERT_TRUE(small.Receive(message));
    EXPECT_EQ(message, "<Record Severity=\"INFO\">first</Record>\n");
    EXPECT_FALSE(small.Receive(message));
}

TEST_F(OstrelQueueHandlerTest, MissingQueueIsNotCreated) {
    std::string name;
    {
        TestQueue gone(kMessages, kMessageSize);
        // The queue is gone once this scope ends, so only its name remains.
        name = gone.Name();
    }
    ILogger *logger = LogManager::GetLogger("missing");
    EXPECT_EQ(AddFailure(logger, std::wstring(name.begin(), name.end())), "Failed to open queue");
    // Unlink fails, which shows that the failed AddHandler did not create the queue.
    EXPECT_EQ(::mq_unlink(name.c_str()), -1);
}

TEST_F(OstrelQueueHandlerTest, BadNamesAreRefused) {
    ILogger *logger = LogManager::GetLogger("names");
    // Each name below is refused with the same message, before any queue is opened.
    const std::wstring cases[] = {L"",
                                  L"/",
                                  L"/a/b",
                                  L"a/b",
                                  L"//a",
                                  std::wstring(255, L'q'),
                                  L"/" + std::wstring(128, L'\u00e9'),
                                  std::wstring(1, wchar_t(0xD800))};
    for (const std::wstring &path : cases) {
        SCOPED_TRACE(path.size());
        EXPECT_EQ(AddFailure(logger, path), "Failed to get format name of queue");
    }
}

TEST_F(OstrelQueueHandlerTest, MissingModuleFailsInsideTheLibrary) {
    // The override is set here, in the test program, and must act inside
    // libostrel.so: the platform layer's state exists once per process.
    vrdn::platform::testing::OverrideLibrary("librt.so.1", "");
    TestQueue queue(kMessages, kMessageSize);
    ILogger *logger = LogManager::GetLogger("no module");
    EXPECT_EQ(AddFailure(logger, queue.WideName()), "Failed to load MSMQ library.");

    // Once the module is back, the next handler loads it.
    vrdn::platform::testing::ClearLibraryOverrides();
    // The failed load is not remembered: the same logger's next AddHandler succeeds.
    EXPECT_TRUE(logger->AddHandler(LogHandlerKind::MessageQueue, true, 1, Target(queue.WideName()), 0, 0));
}

TEST_F(OstrelQueueHandlerTest, ModuleWithoutTheFunctionsFails) {
    // With this module in place, adding a queue handler fails because the functions cannot be
    // obtained.
    vrdn::platform::testing::OverrideLibrary("librt.so.1", OSTREL_TEST_EMPTY_MODULE);
    TestQueue queue(kMessages, kMessageSize);
    ILogger *logger = LogManager::GetLogger("empty module");
    EXPECT_EQ(AddFailure(logger, queue.WideName()), "Failed to allocate MSMQ functions.");
    // An EXPECT failure does not stop the test, so the override is always cleared before later
    // tests load the module.
    vrdn::platform::testing::ClearLibraryOverrides();
}

} // namespace
} // namespace ostrel_test
