// The fastboot phone driven through a link that keeps what it sends.

#include <gtest/gtest.h>

#include <mutex>

#include "phonesim/FastbootPhone.h"

namespace vrdn::phonesim {
namespace {

using namespace std::chrono_literals;

// CaptureLink collects everything the phone sends into one string under a mutex, and records
// whether Disconnect was called, so a test can check replies byte for byte and in order.
class CaptureLink : public Link {
public:
    // Appends under the lock and wakes any Take that is waiting for enough bytes.
    void Send(const uint8_t *data, size_t size) override {
        std::lock_guard lock(mutex_);
        sent_.append(reinterpret_cast<const char *>(data), size);
        changed_.notify_all();
    }
    using Link::Send;
    void Disconnect() override {
        std::lock_guard lock(mutex_);
        disconnected_ = true;
    }
    // Gives the phone a journal that belongs to the link.
    Journal &Record() override { return journal_; }

    // Waits for size bytes of answer and takes them.
    std::string Take(size_t size) {
        std::unique_lock lock(mutex_);
        // wait_for gives up after two seconds even if too few bytes came, so a missing reply
        // yields a shorter string that fails the comparison instead of blocking the test.
        changed_.wait_for(lock, 2s, [&] { return sent_.size() >= size; });
        std::string text = sent_.substr(0, size);
        // Removes the taken bytes so that the next Take starts at the next reply.
        sent_.erase(0, text.size());
        return text;
    }
    std::string Rest() {
        std::lock_guard lock(mutex_);
        // Empties the buffer; an empty result shows that the phone sent nothing beyond the replies
        // already taken.
        return std::exchange(sent_, {});
    }
    bool Disconnected() {
        std::lock_guard lock(mutex_);
        return disconnected_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string sent_;
    bool disconnected_ = false;
    Journal journal_;
};

class FastbootPhoneTest : public ::testing::Test {
protected:
    // Delivers the text as a single OnBytes call on the calling thread, the way one read from the
    // port would.
    void Host(const std::string &text) {
        phone.OnBytes(reinterpret_cast<const uint8_t *>(text.data()), text.size(), link);
    }
    // The host's download: command, DATA reply, data.
    void Download(const std::string &data, const std::string &finalReply) {
        char command[32];
        // The size goes out as eight lowercase hex digits, e.g. 18 bytes gives
        // "download:00000012"; the reply "DATA00000012" is 12 bytes, hence Take(12).
        std::snprintf(command, sizeof command, "download:%08zx", data.size());
        Host(command);
        char expected[16];
        std::snprintf(expected, sizeof expected, "DATA%08zx", data.size());
        EXPECT_EQ(link.Take(12), expected);
        // Data may arrive in any cut.
        const size_t half = data.size() / 2;
        Host(data.substr(0, half));
        Host(data.substr(half));
        EXPECT_EQ(link.Take(finalReply.size()), finalReply);
    }

    FastbootPhone phone;
    CaptureLink link;
};

TEST_F(FastbootPhoneTest, DownloadThenFlashStoresThePartition) {
    Download("system image bytes", "OKAY");
    Host("flash:system");
    EXPECT_EQ(link.Take(4), "OKAY");
    EXPECT_EQ(phone.Partitions().at("system"),
              std::vector<uint8_t>({'s', 'y', 's', 't', 'e', 'm', ' ', 'i', 'm', 'a', 'g', 'e', ' ', 'b', 'y',
                                    't', 'e', 's'}));
    EXPECT_TRUE(phone.Violations().empty());
    EXPECT_EQ(link.Rest(), "");
}

TEST_F(FastbootPhoneTest, FinalReplyFormIsTheTestsChoice) {
    // The first download ends with OKAY plus the size in eight hex digits (15 gives 0000000f), the
    // second with plain OKAY, and the third, past the listed forms, also with OKAY.
    phone.ExpectForms({FastbootForm::Buffer, FastbootForm::File});
    Download(std::string(15, '1'), "OKAY0000000f");
    Download(std::string(15, '2'), "OKAY");
    Download("", "OKAY");
    EXPECT_EQ(phone.Downloads().size(), 3u);
    EXPECT_EQ(phone.Downloads()[2].size, 0u);
    EXPECT_TRUE(phone.Violations().empty());
}

TEST_F(FastbootPhoneTest, CommandsEndAtTheIdleGapEvenWhenSplit) {
    // "oem " and "wipe" arrive in separate calls yet are recorded as the one command "oem wipe".
    phone.SetIdleGap(200);
    Host("oem ");
    Host("wipe");
    EXPECT_EQ(link.Take(4), "OKAY");
    EXPECT_EQ(phone.Commands(), std::vector<std::string>{"oem wipe"});
    EXPECT_EQ(phone.Wipes(), 1u);
    Host("flash:rpmb_key");
    EXPECT_EQ(link.Take(4), "OKAY");
    ASSERT_EQ(phone.Flashes().size(), 1u);
    // A flash with no download before it is still accepted and is recorded with withData false.
    EXPECT_FALSE(phone.Flashes()[0].withData);
    Host("reboot");
    EXPECT_EQ(link.Take(4), "OKAY");
    // After reboot the phone has left and has disconnected the link.
    ASSERT_TRUE(phone.WaitForCommand(2s));
    EXPECT_TRUE(phone.HasLeft());
    EXPECT_TRUE(link.Disconnected());
    EXPECT_TRUE(phone.Violations().empty());
}

struct BadCommand {
    const char *name;
    std::string text;
};

// Makes gtest print only the case name instead of the struct's bytes.
inline void PrintTo(const BadCommand &c, std::ostream *os) { *os << c.name; }

class FastbootChecks : public FastbootPhoneTest, public ::testing::WithParamInterface<BadCommand> {};

TEST_P(FastbootChecks, RefusesWithFail) {
    Host(GetParam().text);
    EXPECT_EQ(link.Take(4), "FAIL");
    EXPECT_EQ(phone.Violations().size(), 1u);
}

// Each case is one malformed command that must draw FAIL and exactly one violation, e.g.
// "download:0000000A" for uppercase hex and "download:1234" for fewer than eight digits.
INSTANTIATE_TEST_SUITE_P(Commands, FastbootChecks,
                         ::testing::Values(BadCommand{"UpperCaseSize", "download:0000000A"},
                                           BadCommand{"ShortSize", "download:1234"},
                                           BadCommand{"EmptyName", "flash:"},
                                           BadCommand{"NameTooLong", "flash:" + std::string(94, 'p')},
                                           BadCommand{"NameWithBlank", "flash:a b"},
                                           BadCommand{"Unknown", "getvar:all"},
                                           BadCommand{"BareOem", "oem "}),
                         [](const auto &info) { return info.param.name; });

// A 93-character name passes while 94 fails in NameTooLong, which pins the name limit between the
// two.
TEST_F(FastbootPhoneTest, NameOfNinetyThreeIsAccepted) {
    Host("flash:" + std::string(93, 'p'));
    EXPECT_EQ(link.Take(4), "OKAY");
    EXPECT_TRUE(phone.Violations().empty());
}

TEST_F(FastbootPhoneTest, FaultsReplaceOneReplyEach) {
    FastbootFaults faults;
    // The first DATA reply comes in uppercase hex and the first flash reply is FAIL; the later
    // download and flash get normal replies, so each fault is used once.
    faults.dataReply = "DATA0000000A";
    faults.flashReply = "FAIL";
    phone.SetFaults(faults);
    Host("download:0000000a");
    EXPECT_EQ(link.Take(12), "DATA0000000A");
    Host("flash:boot");
    EXPECT_EQ(link.Take(4), "FAIL");
    EXPECT_TRUE(phone.Partitions().empty());
    Download("0123456789", "OKAY");
    Host("flash:boot");
    EXPECT_EQ(link.Take(4), "OKAY");
    EXPECT_TRUE(phone.Violations().empty());
}

TEST_F(FastbootPhoneTest, LargeDownloadsKeepOnlyTheirDigest) {
    // With a keep limit of 4 the 8-byte download keeps only its digest, and that digest matches
    // the one computed over the same bytes.
    phone.SetKeepLimit(4);
    Download("abcdefgh", "OKAY");
    const FastbootDownload download = phone.Downloads().at(0);
    EXPECT_FALSE(download.kept);
    EXPECT_TRUE(download.data.empty());
    const std::string bytes = "abcdefgh";
    EXPECT_EQ(download.digest, FastbootPhone::Digest(reinterpret_cast<const uint8_t *>(bytes.data()), 8));
}

} // namespace
} // namespace vrdn::phonesim
