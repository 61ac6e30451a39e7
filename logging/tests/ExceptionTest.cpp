// The exception classes, including across the library boundary.
#include <gtest/gtest.h>

#include <string>

#include "ostrel/BaseException.h"
#include "ostrel/LoggingException.h"
#include "support/LoggerFixture.h"

namespace ostrel_test {
namespace {

// 128 characters is the longest message kept. With 129 the message becomes a fixed text and the
// code -1, even though 7 was passed.
TEST(OstrelExceptionTest, MessageLengthLimit) {
    const std::string longest(128, 'e');
    BaseException kept(longest.c_str());
    EXPECT_EQ(kept.GetErrorMessage(), longest);
    EXPECT_EQ(kept.GetErrorCode(), -1);

    const std::string over(129, 'e');
    try {
        BaseException e(over.c_str(), 7);
        FAIL() << "no exception";
    } catch (const BaseException &e) {
        EXPECT_STREQ(e.GetErrorMessage(), "Exception error message too long");
        EXPECT_EQ(e.GetErrorCode(), -1);
    }
}

// An overlong message makes the thrown object arrive as a BaseException rather than a
// LoggingException, so only the second catch runs.
TEST(OstrelExceptionTest, OverlongLoggingExceptionArrivesAsBase) {
    const std::string over(129, 'e');
    bool asLogging = false;
    std::string message;
    try {
        throw LoggingException(over.c_str());
    } catch (const LoggingException &) {
        asLogging = true;
    } catch (const BaseException &e) {
        message = e.GetErrorMessage();
    }
    EXPECT_FALSE(asLogging);
    EXPECT_EQ(message, "Exception error message too long");
}

// Copies and assignments across the two classes carry both the message and the code. Without a
// code the code is -1, and self-assignment keeps the message.
TEST(OstrelExceptionTest, CodesCopiesAndAssignment) {
    LoggingException original("first", 42);
    LoggingException copy(original);
    EXPECT_STREQ(copy.GetErrorMessage(), "first");
    EXPECT_EQ(copy.GetErrorCode(), 42);

    BaseException target("second", 3);
    target = original;
    EXPECT_STREQ(target.GetErrorMessage(), "first");
    EXPECT_EQ(target.GetErrorCode(), 42);

    LoggingException other("third");
    other = original;
    EXPECT_STREQ(other.GetErrorMessage(), "first");
    EXPECT_EQ(other.GetErrorCode(), 42);
    EXPECT_EQ(LoggingException("plain").GetErrorCode(), -1);

    BaseException &self = target;
    target = self;
    EXPECT_STREQ(target.GetErrorMessage(), "first");
}

using OstrelExceptionAcrossLibraries = LoggerFixture;

// The throw happens inside libostrel.so; the catch by base class here works
// only when the type information is shared.
TEST_F(OstrelExceptionAcrossLibraries, LibraryThrowsAreCaughtByBaseAndOwnClass) {
    ILogger *logger = LogManager::GetLogger("throws");
    // 8193 characters is one over the message limit, so Log throws from inside the library.
    const std::string over(8193, 'x');
    EXPECT_THROW(logger->Log(LogHandlerKind::All, 2, nullptr, 0, 0, false, "%s", over.c_str()),
                 LoggingException);
    try {
        // An empty wide path throws a LoggingException, either from FormatName or earlier from the
        // module lookup. The test checks only the dynamic type.
        logger->AddHandler(LogHandlerKind::MessageQueue, true, 1, reinterpret_cast<const char *>(L""), 0, 0);
        FAIL() << "no exception";
    } catch (const BaseException &e) {
        EXPECT_NE(dynamic_cast<const LoggingException *>(&e), nullptr);
    }
}

} // namespace
} // namespace ostrel_test
