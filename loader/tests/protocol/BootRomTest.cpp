// The boot-ROM downloads against the simulated boot ROM on a pty: a case
// passes because the phone accepted the bytes and holds the image.

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "LoaderFixture.h"
#include "kestrant/BootROM.h"
#include "kestrant/TestHooks.h"
#include "phonesim/BootRomV1Phone.h"
#include "phonesim/BootRomV2Phone.h"

namespace {

using kestrant_test::AsVector;
using kestrant_test::Bytes;
using kestrant_test::ComSetting;
using V1 = vrdn::phonesim::BootRomV1Phone;
using V2 = vrdn::phonesim::BootRomV2Phone;

class BootRomTest : public kestrant_test::LoaderTest {
protected:
    // Mode 0x1301 carries nibble 1 in bits 12 to 15, which gives a BootROM. The manager hands back
    // the same loader for the same port, so Loader(4, false) and then Loader(4) name one object. A
    // port that opens gives 0.
    BootROM &Loader(int port, bool open = true) {
        auto *loader =
            dynamic_cast<BootROM *>(LoaderManager::GetVrdnKestrant(ComSetting(port), logger_, 0x1301));
        EXPECT_NE(loader, nullptr);
        if (open) {
            EXPECT_EQ(loader->GetPort(), 0);
        }
        return *loader;
    }
};

struct V1Case {
    const char *label;
    V1::Behaviour behaviour;
    size_t imageSize;
    int expected;
};

// The lambdas passed in capture nothing, so they convert to this plain function pointer; each
// starts from a default Behaviour and changes only the fields it needs.
V1::Behaviour V1With(void (*set)(V1::Behaviour &)) {
    V1::Behaviour b;
    set(b);
    return b;
}

class BootRomV1ResultTest : public BootRomTest, public ::testing::WithParamInterface<V1Case> {};

// A passing case needs three things: the return code, no protocol violations recorded on the pty,
// and the phone's memory. Memory holds the image at 0x8000 on success and nothing at all on
// failure.
TEST_P(BootRomV1ResultTest, ResultOfTheExchange) {
    const V1Case &c = GetParam();
    auto phone = std::make_shared<V1>(c.behaviour);
    vrdn::phonesim::PtyTransport &pty = Phone(2, phone);
    const std::string image = Bytes(c.imageSize, 3);
    EXPECT_EQ(Loader(2).FlashPreloaderImage(0x8000, WriteFile("image.bin", image), 0), c.expected) << c.label;
    EXPECT_TRUE(pty.Record().Violations().empty());
    if (c.expected == 0) {
        EXPECT_EQ(phone->Memory()->ImageAt(0x8000), AsVector(image));
    } else {
        EXPECT_EQ(phone->Memory()->Count(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BootRomV1ResultTest,
    ::testing::Values(
        V1Case{"sent", {}, 1000, 0}, V1Case{"three bytes", {}, 3, 0},
        V1Case{"not ready at first", V1With([](auto &b) {
                   // Three not-ready answers before the real one: the loader keeps asking and
                   // still ends with 0.
                   b.notReadyAnswers = 3;
                   b.notReadyByte = 0x5B;
               }),
               1000, 0},
        V1Case{"uneven sectors", V1With([](auto &b) {
                   // 0x84000 is the largest sector the buffer takes; an announced first sector of
                   // 0x84001 below fails with 10.
                   b.sectorSizes = {1, 700, 0x84000};
               }),
               0x84100, 0},
        V1Case{"finish on the request", V1With([](auto &b) { b.finishOnRequest = true; }), 1000, 0},
        V1Case{"one resend", V1With([](auto &b) { b.refuseSector = 1; }), 10000, 0},
        V1Case{"address wrong", V1With([](auto &b) { b.addressAnswer = 0x2B; }), 100, 4},
        V1Case{"image too large", V1With([](auto &b) { b.addressAnswer = 0x2C; }), 100, 13},
        V1Case{"failed sector", V1With([](auto &b) {
                   b.refuseSector = 0;
                   b.refuseByte = 0x28;
               }),
               100, 10},
        V1Case{"unexpected byte", V1With([](auto &b) {
                   b.refuseSector = 0;
                   b.refuseByte = 0x77;
               }),
               100, 10},
        V1Case{"sector beyond the buffer", V1With([](auto &b) { b.announcedFirstSector = 0x84001; }), 100,
               10},
        V1Case{"resend before any sector", V1With([](auto &b) { b.resendFirst = true; }), 100, 10}),
    [](const auto &info) { return std::to_string(info.index); });

TEST_F(BootRomTest, V1FailuresWithoutAnAnswer) {
    // Port 3 has no phone, and a loader that never opened its port fails on its first read with 3.
    EXPECT_EQ(Loader(3, false).FlashPreloaderImage(0, WriteFile("a.bin", "abc"), 0),
              3); // no port: the read fails
    vrdn::phonesim::PtyTransport &pty = Phone(4, std::make_shared<V1>());
    BootROM &loader = Loader(4);
    // A missing file gives 5, and the recorded bytes show the check comes before anything is
    // written.
    EXPECT_EQ(loader.FlashPreloaderImage(0, (dir_ / "missing.bin").string(), 0), 5);
    EXPECT_TRUE(pty.Record().Bytes().empty()); // nothing went out for a missing file
    // With the phone silent the loader gets the same 3 as with no port at all.
    pty.SetSilent(true);
    EXPECT_EQ(loader.FlashPreloaderImage(0, WriteFile("a.bin", "abc"), 0), 3);
}

TEST_F(BootRomTest, V1TakesAddressAndSizeFromTheFile) {
    auto phone = std::make_shared<V1>();
    vrdn::phonesim::PtyTransport &pty = Phone(2, phone);
    const std::string body = Bytes(0x1000, 9);
    const std::string file = std::string("\x00\x00\x80\x00\x00\x00\x10\x00", 8) + body;
    // With the last argument 1 the eight leading bytes are a header. The body lands at 0x8000
    // instead of the 0x1234 passed in, and only the 0x1000 body bytes are stored.
    EXPECT_EQ(Loader(2).FlashPreloaderImage(0x1234, WriteFile("h.bin", file), 1), 0);
    EXPECT_EQ(phone->Memory()->ImageAt(0x8000), AsVector(body));
    EXPECT_TRUE(pty.Record().Violations().empty());
}

// The handler is a plain function taking port and byte count, so its calls go into this global,
// guarded by g_progressMutex.
std::vector<std::pair<int, unsigned>> g_progress;
std::mutex g_progressMutex;
void RecordProgress(int port, unsigned bytes) {
    std::lock_guard<std::mutex> guard(g_progressMutex);
    g_progress.emplace_back(port, bytes);
}

TEST_F(BootRomTest, DataGoesInPiecesWithAProgressCallEach) {
    V1::Behaviour behaviour;
    behaviour.sectorSizes = {0x10001};
    auto phone = std::make_shared<V1>(behaviour);
    Phone(2, phone);
    BootROM &loader = Loader(2);
    loader.RegisterUpdateProgressEventHandler(RecordProgress);
    g_progress.clear();
    EXPECT_EQ(loader.FlashPreloaderImage(0, WriteFile("a.bin", Bytes(0x10001, 1)), 0), 0);
    // The phone takes all 0x10001 bytes as one sector, yet progress comes in pieces of at most
    // 0x10000: one of 0x10000 and one of 1, each tagged with port 2.
    EXPECT_EQ(g_progress, (std::vector<std::pair<int, unsigned>>{{2, 0x10000}, {2, 1}}));
}

// The V1 download on port 3 runs between V2 list entries on port 2, and both phones still end with
// every image in place and no violations. The 0x84000-byte image c is exactly the size the buffer
// takes; one byte more is refused in a later test.
TEST_F(BootRomTest, V2SendsAListAndV1StillUsesTheByteSum) {
    V2::Behaviour behaviour;
    behaviour.imageReply = 0xCAFE;
    auto list = std::make_shared<V2>(behaviour);
    vrdn::phonesim::PtyTransport &v2pty = Phone(2, list);
    auto single = std::make_shared<V1>();
    vrdn::phonesim::PtyTransport &v1pty = Phone(3, single);
    BootROM &v2 = Loader(2);
    const std::string a = Bytes(0x10001, 1);
    const std::string b = Bytes(100, 2);
    const std::string c = Bytes(0x84000, 3);
    EXPECT_EQ(v2.FlashPreloaderImageV2(WriteFile("a", a), 0x1000, 0x2000000), 0);
    EXPECT_EQ(v2.FlashPreloaderImageV2(WriteFile("b", b), 0x2000, 0x1000001), 0); // no checksum
    EXPECT_EQ(Loader(3).FlashPreloaderImage(0x10, WriteFile("v1", "abc"), 0), 0);
    EXPECT_EQ(v2.FlashPreloaderImageV2(WriteFile("c", c), 0x3000, 0x1000002), 0);
    EXPECT_TRUE(list->ListComplete());
    EXPECT_EQ(list->Memory()->ImageAt(0x1000), AsVector(a));
    EXPECT_EQ(list->Memory()->ImageAt(0x2000), AsVector(b));
    EXPECT_EQ(list->Memory()->ImageAt(0x3000), AsVector(c));
    EXPECT_EQ(single->Memory()->ImageAt(0x10), AsVector("abc"));
    EXPECT_TRUE(v2pty.Record().Violations().empty());
    EXPECT_TRUE(v1pty.Record().Violations().empty());
    const std::vector<std::string> notes = v2pty.Record().Notes();
    EXPECT_NE(std::find(notes.begin(), notes.end(), "boot ROM v2: command 0x5a000000"), notes.end());
    EXPECT_NE(std::find(notes.begin(), notes.end(), "boot ROM v2: command 0x5a000002"), notes.end());
}

TEST_F(BootRomTest, V2Failures) {
    // The V2 codes differ from V1 here: no port gives 1 and a port that exists but is not open
    // gives 2, where V1 gives 3 for a failed read.
    EXPECT_EQ(Loader(3, false).FlashPreloaderImageV2(WriteFile("a", "x"), 0, 0x2000002), 1); // no port
    vrdn::phonesim::PtyTransport &pty = Phone(4, std::make_shared<V2>());
    BootROM &closed = Loader(4, false);
    EXPECT_EQ(closed.FlashPreloaderImageV2(WriteFile("a", "x"), 0, 0), 2); // the port is not open
    BootROM &loader = Loader(4);
    EXPECT_EQ(loader.FlashPreloaderImageV2((dir_ / "missing").string(), 0, 2), 5);
    // The command word went out before the file was looked at.
    ASSERT_TRUE(pty.Record().WaitForBytes(4, std::chrono::seconds(5)));
    // Only the four bytes of the command word went out, low byte first, with the last argument 2
    // in the low byte.
    EXPECT_EQ(pty.Record().Bytes(), (std::vector<uint8_t>{0x02, 0, 0, 0x5A}));
}

TEST_F(BootRomTest, V2RefusesAnImageBeyondTheBufferBeforeAddressAndSize) {
    vrdn::phonesim::PtyTransport &pty = Phone(4, std::make_shared<V2>());
    BootROM &loader = Loader(4);
    EXPECT_EQ(loader.FlashPreloaderImageV2(WriteFile("big", Bytes(0x84001, 1)), 0, 2), 10);
    ASSERT_TRUE(pty.Record().WaitForBytes(4, std::chrono::seconds(5)));
    // The pause gives the loader time to send anything more before the bytes are counted, so a
    // size of exactly 4 shows nothing followed the command word.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(pty.Record().Bytes().size(), 4u); // the command word alone
}

TEST_F(BootRomTest, V2PendingReplyMissingGives10AndSilenceGives3) {
    vrdn::phonesim::PtyTransport &pty = Phone(4, std::make_shared<V2>());
    BootROM &loader = Loader(4);
    // With 0x1000002 the loader waits for a reply the default phone never sends and ends with 10.
    // A phone silent right after the header gives 3 instead.
    EXPECT_EQ(loader.FlashPreloaderImageV2(WriteFile("a", "abc"), 0, 0x1000002), 10);
    V2::Behaviour behaviour;
    behaviour.silentAfterHeader = 0;
    Phone(5, std::make_shared<V2>(behaviour));
    EXPECT_EQ(Loader(5).FlashPreloaderImageV2(WriteFile("b", "abc"), 0, 2), 3);
    (void)pty;
}

TEST_F(BootRomTest, RomPausesOfTwoPortsNeverOverlap) {
    std::mutex mutex;
    std::vector<std::pair<unsigned, bool>> marks;
    // Each ROM pause reports its port on entry and on exit, from whichever thread holds it.
    kestrant::testing::SetRomPauseObserver([&](unsigned port, bool entering) {
        std::lock_guard<std::mutex> guard(mutex);
        marks.emplace_back(port, entering);
    });
    auto first = std::make_shared<V1>();
    auto second = std::make_shared<V2>();
    Phone(2, first);
    Phone(3, second);
    BootROM &a = Loader(2);
    BootROM &b = Loader(3);
    const std::string file = WriteFile("a", Bytes(5000, 1));
    int resultA = -1;
    int resultB = -1;
    std::thread threadA([&] {
        // The loop stops at the first positive error code, so with three successes it makes
        // downloads at 0, 0x100 and 0x200 while thread B makes one.
        for (int i = 0; i < 3 && resultA <= 0; ++i)
            resultA = a.FlashPreloaderImage(0x100 * i, file, 2);
    });
    std::thread threadB([&] { resultB = b.FlashPreloaderImageV2(file, 0, 0x2000002); });
    threadA.join();
    threadB.join();
    kestrant::testing::SetRomPauseObserver(nullptr);
    EXPECT_EQ(resultA, 0);
    EXPECT_EQ(resultB, 0);
    // Three V1 pauses and one V2 pause, each with an entry and an exit mark, make 8 marks.
    ASSERT_EQ(marks.size(), 8u);
    // Marks are checked in pairs: an entry followed at once by the exit of the same port means no
    // other port's pause began in between.
    for (size_t i = 0; i < marks.size(); i += 2) {
        EXPECT_TRUE(marks[i].second);
        EXPECT_FALSE(marks[i + 1].second);
        EXPECT_EQ(marks[i].first, marks[i + 1].first); // each pause ends before the next begins
    }
}

} // namespace
