// Format's contract with its buffer, and the time text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FunctionRecord.h"
#include "RecordText.h"
#include "SimpleLogRecord.h"
#include "ostrel/LoggingException.h"
#include "vrdn/testing/ScopedEnv.h"
#include "vrdn/testing/TempDir.h"

namespace {

// Same setup as the handler tests: a temp folder, with VRDN_PROGRAM_INI pointing into it.
class OstrelRecordInternalsTest : public ::testing::Test {
protected:
    vrdn::testing::TempDir dir_;
    vrdn::testing::ScopedEnv ini_{"VRDN_PROGRAM_INI", (dir_ / "program.ini").string()};
};

TEST_F(OstrelRecordInternalsTest, FormatCopiesOnlyWhenTextAndNulFit) {
    SimpleLogRecord record("hello", 2, 0, nullptr, 0, 0, false, 0); // "hello\n": 6
    struct Case {
        int capacity;
        int result;
    };
    // Capacity must cover the 6 text bytes plus the NUL: 7 and above succeed, 6 and below give -1.
    for (Case c : {Case{7, 0}, Case{100, 0}, Case{6, -1}, Case{1, -1}, Case{0, -1}}) {
        SCOPED_TRACE(c.capacity);
        char out[128];
        std::memset(out, '#', sizeof out);
        int size = c.capacity;
        EXPECT_EQ(record.Format(false, out, &size), c.result);
        // size becomes 6, the length without the NUL, whether or not the copy happened.
        EXPECT_EQ(size, 6);
        if (c.result == 0) {
            EXPECT_STREQ(out, "hello\n");
        } else {
            // A failed Format leaves the buffer untouched, so the '#' fill survives.
            EXPECT_EQ(out[0], '#');
        }
    }
    int size = 100;
    // A null buffer is refused like a short one but still reports the size needed.
    EXPECT_EQ(record.Format(false, nullptr, &size), -1);
    EXPECT_EQ(size, 6);
}

TEST_F(OstrelRecordInternalsTest, RecordConstructionChecksTheMessage) {
    EXPECT_THROW(SimpleLogRecord(nullptr, 2, 0, nullptr, 0, 0, false, 0), LoggingException);
    // 8192 characters is the longest message accepted; 8193 throws.
    EXPECT_THROW(SimpleLogRecord(std::string(8193, 'x').c_str(), 2, 0, nullptr, 0, 0, false, 0),
                 LoggingException);
    EXPECT_NO_THROW(SimpleLogRecord(std::string(8192, 'x').c_str(), 2, 0, nullptr, 0, 0, false, 0));
}

TEST_F(OstrelRecordInternalsTest, FunctionRecordsKeepTheirText) {
    FunctionEnter enter("F", 1, true);
    char first[128];
    char second[128];
    int size = sizeof first;
    ASSERT_EQ(enter.Format(false, first, &size), 0);
    size = sizeof second;
    ASSERT_EQ(enter.Format(false, second, &size), 0);
    EXPECT_STREQ(first, second);
    EXPECT_EQ(enter.GetSeverity(), 1);
    EXPECT_FALSE(enter.IsForced());

    // An absurd depth is reported, not built.
    FunctionExit deep("F", 1 << 30, -1, false);
    size = sizeof first;
    EXPECT_EQ(deep.Format(false, first, &size), -1);
    // 1073741840 bytes, the depth plus 16.
    EXPECT_EQ(size, (1 << 30) + 16);
}

TEST_F(OstrelRecordInternalsTest, TimeTextHasUnpaddedMilliseconds) {
    vrdn::testing::ScopedEnv zone("TZ", "UTC0");
    // tzset makes the C library read the TZ just set, so the times come out in UTC.
    tzset();
    char out[ostrel::kTimeTextSize];
    // Milliseconds are unpadded: 5 gives ".5", 50 gives ".50", 0 gives ".0".
    EXPECT_EQ(ostrel::TimeText(0, 5, out), "01/01/1970 00:00:00.5");
    EXPECT_EQ(ostrel::TimeText(1700000000, 0, out), "11/14/2023 22:13:20.0");
    EXPECT_EQ(ostrel::TimeText(1700000000, 999, out), "11/14/2023 22:13:20.999");
    EXPECT_EQ(ostrel::TimeText(1700000000, 50, out), "11/14/2023 22:13:20.50");
}

TEST_F(OstrelRecordInternalsTest, SeverityNames) {
    char scratch[16];
    const char *names[] = {"OFF", "VERBOSE", "INFO", "WARNING", "ERROR", "FATAL"};
    for (int s = 0; s < 6; ++s) {
        EXPECT_EQ(ostrel::SeverityName(s, scratch), names[s]);
    }
    // Values outside 0 to 5 come back as decimal text.
    EXPECT_EQ(ostrel::SeverityName(6, scratch), "6");
    // Written as -2147483647 - 1 because 2147483648 does not fit an int literal; its 11 characters
    // and the NUL fit the 16-byte scratch.
    EXPECT_EQ(ostrel::SeverityName(-2147483647 - 1, scratch), "-2147483648");
}

} // namespace
