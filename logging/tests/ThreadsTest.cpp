// Many threads logging and tracing through one logger with a file handler.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ostrel/LogHelper.h"
#include "support/LoggerFixture.h"
#include "support/TextPattern.h"

namespace ostrel_test {
namespace {

using OstrelThreadsTest = LoggerFixture;

// 9 threads times 300 records gives the 2700 records and 5400 trace lines checked below.
constexpr int kThreads = 9;
constexpr int kRecordsPerThread = 300;

TEST_F(OstrelThreadsTest, SequenceNumbersAreUniqueLinesWholeAndDepthReturns) {
    const auto file = dir_ / "threads.log";
    ILogger *logger = LogManager::GetLogger("threads");
    ASSERT_TRUE(logger->AddHandler(LogHandlerKind::File, false, Severity::Verbose, file.c_str(), 0, 0));

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([logger, t] {
            for (int i = 0; i < kRecordsPerThread; ++i) {
                // Built and destroyed once per iteration, so each record sits between one Enter
                // and one Exit line, and the logger's indent must be back at 0 after all threads
                // join.
                LogHelper trace("Worker", logger, LogHelper::kIndent);
                // RecordDetail::Sequence adds the Sequence line, whose numbers must be unique
                // across all threads.
                logger->Log(LogHandlerKind::All, Severity::Info, __FILE__, __LINE__, RecordDetail::Sequence,
                            false, "thread %d record %d", t, i);
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    EXPECT_EQ(logger->GetIndent(), 0);
    // Released here, not at fixture teardown, so the file handler is finished before the file is
    // read.
    LogManager::ReleaseAllLoggers();

    // Each record is three lines, each trace step one; records of different
    // threads may interleave only as whole writes.
    std::istringstream lines(vrdn::testing::TempDir::ReadFile(file));
    std::set<int> numbers;
    std::set<std::pair<int, int>> messages;
    int traces = 0;
    std::string line;
    while (std::getline(lines, line)) {
        if (Matches(line, "{prefix}{tabs}Enter function Worker") ||
            Matches(line, "{prefix}{tabs}Exit function Worker")) {
            ++traces;
            continue;
        }
        ASSERT_TRUE(Matches(line, "{prefix}")) << line;
        ASSERT_TRUE(std::getline(lines, line));
        ASSERT_TRUE(Matches(line, "{tabs}Sequence: {n}")) << line;
        // In "<tabs>Sequence: 12" the first space follows the colon, so stoi reads 12; a number
        // handed out twice fails the insert.
        EXPECT_TRUE(numbers.insert(std::stoi(line.substr(line.find(' ') + 1))).second) << "twice: " << line;
        ASSERT_TRUE(std::getline(lines, line));
        ASSERT_TRUE(Matches(line, "{tabs}!INFO: thread {n} record {n}")) << line;
        int thread = -1;
        int record = -1;
        // Parsed from the '!', so the leading tabs are skipped; both fields must be read.
        ASSERT_EQ(std::sscanf(line.c_str() + line.find('!'), "!INFO: thread %d record %d", &thread, &record),
                  2);
        messages.insert({thread, record});
    }
    constexpr int kTotal = kThreads * kRecordsPerThread;
    EXPECT_EQ(traces, 2 * kTotal);
    EXPECT_EQ(messages.size(), static_cast<size_t>(kTotal));
    ASSERT_EQ(numbers.size(), static_cast<size_t>(kTotal));
    // With 2700 unique numbers, a smallest of 0 and a largest of 2699 means exactly 0 to 2699.
    EXPECT_EQ(*numbers.begin(), 0);
    EXPECT_EQ(*numbers.rbegin(), kTotal - 1);
}

TEST_F(OstrelThreadsTest, HandlersAddedWhileOthersLogAreSeenWhole) {
    ILogger *logger = LogManager::GetLogger("adding");
    std::atomic<bool> stop{false};
    std::vector<std::thread> loggers;
    for (int t = 0; t < 4; ++t) {
        // Captures stop and logger by reference; these four threads keep calling Log while
        // handlers are added below.
        loggers.emplace_back([&] {
            while (!stop.load()) {
                logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, 0, false, "busy");
            }
        });
    }
    std::vector<std::string> files;
    for (int i = 0; i < 20; ++i) {
        files.push_back((dir_ / ("h" + std::to_string(i) + ".log")).string());
        EXPECT_TRUE(logger->AddHandler(LogHandlerKind::File, false, 1, files.back().c_str(), 0, 0));
    }
    stop = true;
    for (std::thread &thread : loggers) {
        thread.join();
    }
    // Logged after every thread joined, so each of the 20 handlers must get this record in full.
    logger->Log(LogHandlerKind::All, Severity::Info, nullptr, 0, 0, false, "last");
    LogManager::ReleaseAllLoggers();
    for (const std::string &f : files) {
        const std::string text = vrdn::testing::TempDir::ReadFile(f);
        EXPECT_NE(text.find("last\n"), std::string::npos) << f;
    }
}

} // namespace
} // namespace ostrel_test
