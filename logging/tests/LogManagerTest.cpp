// The registry and the logging path of one logger.
#include <gtest/gtest.h>

#include <string>

#include "ostrel/LoggingException.h"
#include "support/LoggerFixture.h"

namespace ostrel_test {
namespace {

using OstrelLogManagerTest = LoggerFixture;

// A logger of the caller's, to see what the registry does with it.
class OwnLogger : public ILogger {
public:
    // Keeps the name pointer as given and sets the caller's flag when deleted, so a test can tell
    // whether the registry deleted it.
    OwnLogger(const char *name, bool *deleted) : name_(name), deleted_(deleted) {}
    ~OwnLogger() override { *deleted_ = true; }
    const char *GetName() override { return name_; }
    bool Publish(unsigned, LogRecord *) override { return true; }
    bool Log(unsigned, int, const char *, int, unsigned, bool, const char *, ...) override { return true; }
    bool AddHandler(unsigned, bool, int, const char *, intptr_t, int) override { return false; }
    int GetIndent() override { return 0; }
    int SetIndent(int depth) override { return depth; }
    void Indent() override {}
    int Unindent() override { return 0; }

private:
    const char *name_;
    bool *deleted_;
};

// Lookup is by exact name: "Kestrant" and "kestrant" are separate loggers, and a null name yields
// null.
TEST_F(OstrelLogManagerTest, SameNameGivesSameLoggerAndCaseCounts) {
    ILogger *first = LogManager::GetLogger("logger.Kestrant");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetName(), "logger.Kestrant");
    EXPECT_EQ(LogManager::GetLogger("logger.Kestrant"), first);
    ILogger *other = LogManager::GetLogger("logger.kestrant");
    EXPECT_NE(other, first);
    EXPECT_EQ(LogManager::GetLogger(nullptr), nullptr);
}

// SetLogger refuses null and any name already registered, and the registered logger stays in
// place. An accepted logger is deleted by ReleaseLogger.
TEST_F(OstrelLogManagerTest, SetLoggerRefusesNullAndTakenNames) {
    bool deletedDuplicate = false;
    bool deletedOwn = false;
    ILogger *made = LogManager::GetLogger("taken");
    OwnLogger duplicate("taken", &deletedDuplicate);
    EXPECT_FALSE(LogManager::SetLogger(nullptr));
    EXPECT_FALSE(LogManager::SetLogger(&duplicate));
    EXPECT_EQ(LogManager::GetLogger("taken"), made);

    auto *own = new OwnLogger("own", &deletedOwn);
    ASSERT_TRUE(LogManager::SetLogger(own));
    EXPECT_EQ(LogManager::GetLogger("own"), own);
    LogManager::ReleaseLogger(own);
    EXPECT_TRUE(deletedOwn);
    // The refused logger was never taken over. Its flag only changes when its own scope ends,
    // after this check.
    EXPECT_FALSE(deletedDuplicate);
}

// A pointer that is not in the registry is neither deleted nor removed, even when its name matches
// a registered logger. Null is ignored too.
TEST_F(OstrelLogManagerTest, ReleaseOfUnknownPointerChangesNothing) {
    bool deleted = false;
    ILogger *made = LogManager::GetLogger("kept");
    OwnLogger stranger("kept", &deleted);
    LogManager::ReleaseLogger(&stranger);
    LogManager::ReleaseLogger(nullptr);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(LogManager::GetLogger("kept"), made);
}

// ReleaseAllLoggers deletes created and caller-given loggers alike, and removes their names from
// the registry.
TEST_F(OstrelLogManagerTest, ReleaseAllDeletesEveryLogger) {
    bool deleted = false;
    ASSERT_TRUE(LogManager::SetLogger(new OwnLogger("own", &deleted)));
    LogManager::GetLogger("made");
    LogManager::ReleaseAllLoggers();
    EXPECT_TRUE(deleted);
    bool second = false;
    // The name is free again.
    EXPECT_TRUE(LogManager::SetLogger(new OwnLogger("own", &second)));
    LogManager::ReleaseAllLoggers();
    EXPECT_TRUE(second);
}

TEST_F(OstrelLogManagerTest, NewLoggerHasNoHandlersAndStartsAtSequenceZero) {
    ILogger *logger = LogManager::GetLogger("seq");
    // With no handler the forced record still reports true. It also takes sequence number 0, so
    // the first delivered record shows 1.
    EXPECT_TRUE(logger->Log(LogHandlerKind::All, Severity::Fatal, __FILE__, __LINE__, 0, true, "lost"));
    ASSERT_TRUE(logger->AddHandler(LogHandlerKind::CallBack, false, 1, captured_.UserData(),
                                   captured_.Callback(), 0));
    logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, RecordDetail::Sequence, false, "x");
    ASSERT_EQ(captured_.texts.size(), 1u);
    // The detailed form begins with an empty line and writes the severity as "!INFO: " even though
    // the short form omits it for Info.
    EXPECT_EQ(captured_.texts[0], "\nSequence: 1\n!INFO: x\n");

    // Sequence numbers are kept per logger, so a new logger starts again at 0.
    ILogger *fresh = CapturingLogger("seq2");
    fresh->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, RecordDetail::Sequence, false, "y");
    EXPECT_EQ(captured_.texts.back(), "\nSequence: 0\n!INFO: y\n");
}

TEST_F(OstrelLogManagerTest, MaskSelectsHandlersByKind) {
    ILogger *logger = CapturingLogger("mask");
    // The mask is a bitwise OR of handler kinds, and only handlers whose kind is in it receive the
    // record.
    logger->Log(LogHandlerKind::File | LogHandlerKind::Socket, Severity::Info, nullptr, 0, 0, false, "no");
    logger->Log(LogHandlerKind::CallBack, Severity::Info, nullptr, 0, 0, false, "yes");
    EXPECT_EQ(captured_.texts, std::vector<std::string>{"yes\n"});
}

TEST_F(OstrelLogManagerTest, IndentationNeverGoesBelowZero) {
    ILogger *logger = LogManager::GetLogger("indent");
    // Unindent at depth 0 stays at 0 and returns it. SetIndent returns the new depth.
    EXPECT_EQ(logger->Unindent(), 0);
    EXPECT_EQ(logger->GetIndent(), 0);
    logger->Indent();
    logger->Indent();
    EXPECT_EQ(logger->GetIndent(), 2);
    EXPECT_EQ(logger->Unindent(), 1);
    EXPECT_EQ(logger->SetIndent(7), 7);
    EXPECT_EQ(logger->GetIndent(), 7);
}

// 8192 characters is the largest body accepted. 8193 throws, code -1, before a sequence number is
// taken, so "next" gets 1 after the first record's 0.
TEST_F(OstrelLogManagerTest, MessageOf8192IsLoggedAnd8193ThrowsBeforeANumberIsTaken) {
    ILogger *logger = CapturingLogger("long");
    const std::string longest(8192, 'm');
    logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, 0, false, "%s", longest.c_str());
    ASSERT_EQ(captured_.texts.size(), 1u);
    EXPECT_EQ(captured_.texts[0], longest + "\n");

    const std::string over(8193, 'm');
    try {
        logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, 0, false, "%s", over.c_str());
        FAIL() << "no exception";
    } catch (const LoggingException &e) {
        EXPECT_STREQ(e.GetErrorMessage(), "Log message body too long");
        EXPECT_EQ(e.GetErrorCode(), -1);
    }
    EXPECT_EQ(captured_.texts.size(), 1u);
    logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, RecordDetail::Sequence, false, "next");
    EXPECT_EQ(captured_.texts.back(), "\nSequence: 1\n!INFO: next\n");
}

// Detail 1 at depth d with an m-character message is 21 + 2d + m long.
TEST_F(OstrelLogManagerTest, DetailedFormOver8448ThrowsAndLaterHandlersSeeNothing) {
    ILogger *logger = CapturingLogger("detailed");
    Captured later;
    ASSERT_TRUE(
        logger->AddHandler(LogHandlerKind::CallBack, false, 1, later.UserData(), later.Callback(), 0));
    // At depth 118, 21 + 236 + 8192 = 8449, one more than the 8448 allowed.
    logger->SetIndent(118);
    const std::string message(8192, 'x');
    try {
        logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, RecordDetail::Sequence, false, "%s",
                    message.c_str());
        FAIL() << "no exception";
    } catch (const BaseException &e) {
        EXPECT_STREQ(e.GetErrorMessage(), "Log message too long");
    }
    // The exception leaves Log at the first handler, so the handler added after it receives
    // nothing either.
    EXPECT_TRUE(captured_.texts.empty());
    EXPECT_TRUE(later.texts.empty());

    // Its number was used up.
    logger->SetIndent(0);
    logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, RecordDetail::Sequence, false, "after");
    EXPECT_EQ(later.texts, std::vector<std::string>{"\nSequence: 1\n!INFO: after\n"});
}

TEST_F(OstrelLogManagerTest, TextsThatDoNotFitTheBufferAreDroppedSilently) {
    ILogger *logger = CapturingLogger("fit");
    // Exactly 8448 characters: allowed, but no room for the NUL.
    logger->SetIndent(118);
    // 21 + 236 + 8191 = 8448 is within the limit. The record is still not delivered, and no
    // exception is thrown.
    const std::string m8191(8191, 'x');
    EXPECT_NO_THROW(logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, RecordDetail::Sequence,
                                false, "%s", m8191.c_str()));
    EXPECT_TRUE(captured_.texts.empty());
    // 21 + 236 + 8190 = 8447 leaves room, and the whole text arrives.
    const std::string m8190(8190, 'x');
    logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, RecordDetail::Sequence, false, "%s",
                m8190.c_str());
    ASSERT_EQ(captured_.texts.size(), 1u);
    EXPECT_EQ(captured_.texts[0].size(), 8447u);

    // A short form deeper than 244 levels: "!WARNING: " + 8192 + "\n" + 245 tabs = 8448.
    captured_.texts.clear();
    logger->SetIndent(245);
    const std::string m8192(8192, 'x');
    // The 8448-character short form is also dropped without an exception.
    EXPECT_NO_THROW(
        logger->Log(LogHandlerKind::All, Severity::Warning, nullptr, 0, 0, false, "%s", m8192.c_str()));
    EXPECT_TRUE(captured_.texts.empty());
}

// A file handler whose folder does not exist is still added. Log still returns true, and the
// callback handler after it receives the record.
TEST_F(OstrelLogManagerTest, FailedHandlerDoesNotStopTheOthers) {
    ILogger *logger = LogManager::GetLogger("chain");
    const std::string missing = (dir_ / "no" / "such" / "folder" / "x.log").string();
    ASSERT_TRUE(logger->AddHandler(LogHandlerKind::File, false, 1, missing.c_str(), 0, 0));
    ASSERT_TRUE(logger->AddHandler(LogHandlerKind::CallBack, false, 1, captured_.UserData(),
                                   captured_.Callback(), 0));
    EXPECT_TRUE(logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, 0, false, "still here"));
    EXPECT_EQ(captured_.texts, std::vector<std::string>{"still here\n"});
}

} // namespace
} // namespace ostrel_test
