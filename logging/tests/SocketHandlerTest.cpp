// The socket handler against a loopback collector.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/LoggerFixture.h"
#include "vrdn/testing/LoopbackTcpSink.h"

namespace ostrel_test {
namespace {

using vrdn::testing::LoopbackTcpSink;
using namespace std::chrono_literals;
using OstrelSocketHandlerTest = LoggerFixture;

// Passed as the last AddHandler argument; with 0 there the handler opens one connection per
// record, as the first test shows.
constexpr int kKeepOpen = 1;

// The exact bytes the collector receives for one Info record: 34 bytes of markup plus the message,
// so Record("one") is 37 bytes and Record("three") is 39.
std::string Record(const std::string &message) {
    return "<Record Severity=\"INFO\">" + message + "</Record>\n";
}

// Sends the message through "%s", so its text is never read as a format.
void LogInfo(ILogger *logger, const char *message) {
    logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, 0, false, "%s", message);
}

// Gives one string per accepted connection, so the element count is the connection count.
std::vector<std::string> Bytes(const LoopbackTcpSink &sink) {
    std::vector<std::string> bytes;
    for (const auto &connection : sink.Snapshot()) {
        bytes.push_back(connection.bytes);
    }
    return bytes;
}

TEST_F(OstrelSocketHandlerTest, EachRecordGetsItsOwnConnection) {
    LoopbackTcpSink sink;
    ILogger *logger = LogManager::GetLogger("per-record");
    // The xml argument is ignored: collectors always get XML.
    ASSERT_TRUE(logger->AddHandler(LogHandlerKind::Socket, false, 1, "127.0.0.1", sink.Port(), 0));
    LogInfo(logger, "one");
    LogInfo(logger, "two");
    LogInfo(logger, "three");
    // 37 + 37 + 39 = 113 bytes; waiting for all of them first keeps the comparison from racing the
    // handler's sends.
    const size_t total = Record("one").size() + Record("two").size() + Record("three").size();
    ASSERT_TRUE(sink.WaitForBytes(total, 5s));
    EXPECT_EQ(Bytes(sink), (std::vector<std::string>{Record("one"), Record("two"), Record("three")}));
}

TEST_F(OstrelSocketHandlerTest, HostNamesResolveAndPortUsesLow16Bits) {
    LoopbackTcpSink sink;
    ILogger *logger = LogManager::GetLogger("named");
    // With port 5000 the argument is 0x71388, whose low 16 bits are 5000 again, so the record
    // reaches the sink only if the higher bits are dropped.
    ASSERT_TRUE(logger->AddHandler(LogHandlerKind::Socket, true, 1, "localhost", 0x70000 | sink.Port(), 0));
    LogInfo(logger, "named");
    ASSERT_TRUE(sink.WaitForBytes(Record("named").size(), 5s));
    EXPECT_EQ(Bytes(sink), std::vector<std::string>{Record("named")});
}

TEST_F(OstrelSocketHandlerTest, KeepOpenReusesOneConnectionAndReconnectsOnce) {
    LoopbackTcpSink sink;
    ILogger *logger = LogManager::GetLogger("kept");
    ASSERT_TRUE(logger->AddHandler(LogHandlerKind::Socket, true, 1, "127.0.0.1", sink.Port(), kKeepOpen));
    LogInfo(logger, "a");
    LogInfo(logger, "b");
    // Record("a") and Record("b") are 35 bytes each, so 70 bytes means both arrived, here on one
    // connection.
    ASSERT_TRUE(sink.WaitForBytes(2 * Record("a").size(), 5s));
    EXPECT_EQ(Bytes(sink), std::vector<std::string>{Record("a") + Record("b")});

    // The collector drops the connection; the next records must still
    // arrive whole, on one new connection.
    sink.CloseConnections();
    LogInfo(logger, "c");
    LogInfo(logger, "d");
    // 140 bytes covers c and d too, which must share one second connection.
    ASSERT_TRUE(sink.WaitForBytes(4 * Record("a").size(), 5s));
    EXPECT_EQ(Bytes(sink), (std::vector<std::string>{Record("a") + Record("b"), Record("c") + Record("d")}));
}

TEST_F(OstrelSocketHandlerTest, NoCollectorLosesRecordsQuietly) {
    uint16_t port;
    {
        LoopbackTcpSink gone;
        port = gone.Port();
    }
    ILogger *logger = LogManager::GetLogger("nobody");
    // The port belonged to a sink already destroyed, so neither the kept-open nor the per-record
    // handler has a collector to reach.
    ASSERT_TRUE(logger->AddHandler(LogHandlerKind::Socket, true, 1, "127.0.0.1", port, kKeepOpen));
    ASSERT_TRUE(logger->AddHandler(LogHandlerKind::Socket, true, 1, "127.0.0.1", port, 0));
    ASSERT_TRUE(logger->AddHandler(LogHandlerKind::CallBack, false, 1, captured_.UserData(),
                                   captured_.Callback(), 0));
    // Log still returns true, and the callback added after both failing socket handlers gets each
    // record.
    EXPECT_TRUE(logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, 0, false, "x"));
    EXPECT_TRUE(logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, 0, false, "y"));
    EXPECT_EQ(captured_.texts.size(), 2u);
}

TEST_F(OstrelSocketHandlerTest, UnresolvableHostIsCreatedButNeverConnects) {
    LoopbackTcpSink sink;
    ILogger *logger = LogManager::GetLogger("unresolved");
    // An empty label fails without a lookup. 0.0.0.0 would reach this
    // machine's collector, so a connection here would show the fault.
    ASSERT_TRUE(logger->AddHandler(LogHandlerKind::Socket, true, 1, "a..b", sink.Port(), 0));
    LogInfo(logger, "nowhere");
    // A connection within 200 ms would mean the handler reached the sink despite the unresolvable
    // name.
    EXPECT_FALSE(sink.WaitForConnections(1, 200ms));
}

} // namespace
} // namespace ostrel_test
