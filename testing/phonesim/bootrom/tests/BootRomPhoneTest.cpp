// The boot-ROM responder driven byte by byte, as a host would drive it: it
// must accept a well-formed download, refuse what breaks the protocol and
// answer with the configured faults.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "phonesim/BootRomV1Phone.h"
#include "phonesim/BootRomV2Phone.h"
#include "phonesim/RecordingLink.h"

namespace {

using vrdn::phonesim::BootRomV1Phone;
using vrdn::phonesim::BootRomV2Phone;
using vrdn::phonesim::RecordingLink;
using Bytes = std::vector<uint8_t>;

// Big-endian words for the version-1 header; little-endian words for version 2 and the read-back.
Bytes Be32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }
Bytes Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
Bytes Cat(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Sum8 is the version-1 sector sum mod 256; Sum32 is the version-2 image sum.
uint8_t Sum8(const Bytes &b) {
    uint8_t s = 0;
    for (uint8_t x : b)
        s = uint8_t(s + x);
    return s;
}
uint32_t Sum32(const Bytes &b) {
    uint32_t s = 0;
    for (uint8_t x : b)
        s += x;
    return s;
}

void Feed(vrdn::phonesim::PhoneSide &phone, RecordingLink &link, const Bytes &bytes) {
    phone.OnBytes(bytes.data(), bytes.size(), link);
}

// Runs a version-1 download of image as the host does and returns the
// phone's answers in order.
Bytes HostV1(BootRomV1Phone &phone, RecordingLink &link, uint32_t address, const Bytes &image) {
    Bytes answers;
    // Wake-up first, then the big-endian header.
    Feed(phone, link, {0x5A});
    Bytes a = link.Take();
    answers.insert(answers.end(), a.begin(), a.end());
    Feed(phone, link, Cat(Be32(address), Be32(uint32_t(image.size()))));
    size_t offset = 0;
    // Answers 0x26 and 0x27 get a block request, and 0x2E gets the announced sector with its Sum8.
    // Anything else ends the run, as does silence from the phone. guard caps the run at 1000
    // rounds.
    for (int guard = 0; guard < 1000; ++guard) {
        a = link.Take();
        answers.insert(answers.end(), a.begin(), a.end());
        if (a.empty())
            return answers;
        const uint8_t cmd = a[0];
        if (cmd == 0x26 || cmd == 0x27) {
            Feed(phone, link, {0x2D});
        } else if (cmd == 0x2E) {
            const uint32_t n = (uint32_t(a[1]) << 24) | (uint32_t(a[2]) << 16) | (uint32_t(a[3]) << 8) | a[4];
            if (offset + n > image.size())
                return answers; // a host gives up on a sector it cannot have
            Bytes sector(image.begin() + long(offset), image.begin() + long(offset + n));
            offset += n;
            sector.push_back(Sum8(Bytes(image.begin() + long(offset - n), image.begin() + long(offset))));
            Feed(phone, link, sector);
        } else {
            return answers;
        }
    }
    return answers;
}

// Sizes 3 and 5 come from the schedule, then the default 4, then the 1 byte left: 13 = 3 + 5 + 4 +
// 1. The second image uses the same connection, starting with a new wake-up.
TEST(BootRomV1PhoneTest, TakesTwoImagesOverOneConnection) {
    BootRomV1Phone::Behaviour behaviour;
    behaviour.sectorSizes = {3, 5};
    behaviour.defaultSectorSize = 4;
    BootRomV1Phone phone(behaviour);
    RecordingLink link;
    const Bytes first{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    const Bytes answers = HostV1(phone, link, 0x8000, first);
    EXPECT_EQ(answers.front(), 0xA5);
    EXPECT_EQ(answers.back(), 0x29);
    const Bytes second{'a', 'b', 'c'};
    HostV1(phone, link, 0x200000, second);
    EXPECT_TRUE(link.journal.Violations().empty());
    EXPECT_EQ(phone.Memory()->ImageAt(0x8000), first);
    EXPECT_EQ(phone.Memory()->ImageAt(0x200000), second);
    EXPECT_EQ(phone.ImagesDone(), 2u);
}

// Two wake-ups get 0x11, and the third gets the start answer 0xA5.
TEST(BootRomV1PhoneTest, AnswersNotReadyThenReady) {
    BootRomV1Phone::Behaviour behaviour;
    behaviour.notReadyAnswers = 2;
    behaviour.notReadyByte = 0x11;
    BootRomV1Phone phone(behaviour);
    RecordingLink link;
    Feed(phone, link, {0x5A, 0x5A, 0x5A});
    EXPECT_EQ(link.Take(), (Bytes{0x11, 0x11, 0xA5}));
}

// After a header of size 3 the phone waits for 0x2D, so 0x2C is the second violation.
TEST(BootRomV1PhoneTest, RecordsEveryByteOutOfPlace) {
    BootRomV1Phone phone;
    RecordingLink link;
    Feed(phone, link, {0x33}); // not a wake-up
    EXPECT_EQ(link.journal.Violations().size(), 1u);
    Feed(phone, link, {0x5A});
    Feed(phone, link, Cat(Be32(0), Be32(3)));
    link.Take();
    Feed(phone, link, {0x2C}); // not a block request
    EXPECT_EQ(link.journal.Violations().size(), 2u);
}

// Sizes from the host beyond what the phone holds are refused before the
// phone allocates anything: a driver read as commands once asked for 4 GiB.
TEST(BootRomV1PhoneTest, RefusesSizesBeyondItsMemory) {
    struct Case {
        Bytes request;
        uint8_t answer;
        const char *violation;
    };
    // The first two cases are the read-back starts 0x5B and 0x30 with little-endian headers,
    // answered 0x28. The third is a download wake-up with a big-endian header, answered 0x2C. Each
    // is preceded by 0xA5.
    const Case cases[] = {
        {Cat({0x5B}, Cat(Le32(0), Le32(0xFFFFFFFF))), 0x28,
         "boot ROM v1: read-back of 0xffffffff bytes is beyond the phone's 0x00001000"},
        {Cat({0x30}, Cat(Le32(0x100), Le32(0x1001))), 0x28,
         "boot ROM v1: read-back of 0x00001001 bytes is beyond the phone's 0x00001000"},
        {Cat({0x5A}, Cat(Be32(0), Be32(0x1001))), 0x2C,
         "boot ROM v1: image of 0x00001001 bytes is beyond the phone's 0x00001000"},
    };
    for (const Case &c : cases) {
        BootRomV1Phone::Behaviour behaviour;
        behaviour.largestImage = 0x1000;
        BootRomV1Phone phone(behaviour);
        RecordingLink link;
        Feed(phone, link, c.request);
        EXPECT_EQ(link.Take(), (Bytes{0xA5, c.answer}));
        ASSERT_EQ(link.journal.Violations().size(), 1u);
        EXPECT_EQ(link.journal.Violations()[0], c.violation);
        // The phone is ready for the next start, and a size it holds is taken.
        Feed(phone, link, {0x5A});
        Feed(phone, link, Cat(Be32(0), Be32(0x1000)));
        EXPECT_EQ(link.Take(), (Bytes{0xA5, 0x26}));
        EXPECT_EQ(link.journal.Violations().size(), 1u);
    }
    // With the default largestImage, a 64 MiB read-back gets its two answers, 0xA5 and 0x26, and
    // no violation.
    BootRomV1Phone phone;
    RecordingLink link;
    Feed(phone, link, Cat({0x5B}, Cat(Le32(0), Le32(64u << 20))));
    EXPECT_EQ(link.Take().size(), 2u);
    EXPECT_TRUE(link.journal.Violations().empty());
}

TEST(BootRomV1PhoneTest, RefusesWrongSectorSumWithResend) {
    BootRomV1Phone phone;
    RecordingLink link;
    Feed(phone, link, {0x5A});
    Feed(phone, link, Cat(Be32(0), Be32(3)));
    Feed(phone, link, {0x2D});
    EXPECT_EQ(link.Take(), (Bytes{0xA5, 0x26, 0x2E, 0, 0, 0, 3}));
    // A sum of 0 is wrong, so the phone answers 0x2A. Then 'a' + 'b' + 'c' = 0x126 gives 0x26, and
    // the image finishes with 0x29.
    Feed(phone, link, {'a', 'b', 'c', 0x00});
    EXPECT_EQ(link.Take(), (Bytes{0x2A}));
    ASSERT_EQ(link.journal.Violations().size(), 1u);
    Feed(phone, link, {'a', 'b', 'c', 0x26});
    EXPECT_EQ(link.Take(), (Bytes{0x29}));
    EXPECT_EQ(phone.Memory()->ImageAt(0), (Bytes{'a', 'b', 'c'}));
}

struct V1FaultCase {
    const char *label;
    BootRomV1Phone::Behaviour behaviour;
    Bytes expectedTail; // the phone's last answers
};

class BootRomV1FaultTest : public ::testing::TestWithParam<V1FaultCase> {};

TEST_P(BootRomV1FaultTest, AnswersAsConfigured) {
    BootRomV1Phone phone(GetParam().behaviour);
    RecordingLink link;
    // A 10-byte image of 7s at 0x100; only the last answers are checked.
    const Bytes answers = HostV1(phone, link, 0x100, Bytes(10, 7));
    const Bytes &tail = GetParam().expectedTail;
    ASSERT_GE(answers.size(), tail.size());
    EXPECT_EQ(Bytes(answers.end() - long(tail.size()), answers.end()), tail) << GetParam().label;
    EXPECT_TRUE(link.journal.Violations().empty());
}

// Captureless lambdas convert to this function pointer, so each case can set just one field.
BootRomV1Phone::Behaviour With(void (*set)(BootRomV1Phone::Behaviour &)) {
    BootRomV1Phone::Behaviour b;
    set(b);
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BootRomV1FaultTest,
    ::testing::Values(
        V1FaultCase{"address wrong", With([](auto &b) { b.addressAnswer = 0x2B; }), {0xA5, 0x2B}},
        V1FaultCase{"too large", With([](auto &b) { b.addressAnswer = 0x2C; }), {0xA5, 0x2C}},
        V1FaultCase{"failed sector",
                    With([](auto &b) {
                        b.refuseSector = 0;
                        b.refuseByte = 0x28;
                    }),
                    {0x28}},
        V1FaultCase{
            "oversized", With([](auto &b) { b.announcedFirstSector = 0x84001; }), {0x2E, 0, 8, 0x40, 1}},
        V1FaultCase{"finish on request", With([](auto &b) { b.finishOnRequest = true; }), {0x27, 0x29}},
        V1FaultCase{"resend first", With([](auto &b) { b.resendFirst = true; }), {0xA5, 0x2A}}));

// The image is 2 bytes, so the sector is 1, 2 with sum 3. The default refusal answers 0x2A. The
// resent 1, 3 has the right sum 4 but different data.
TEST(BootRomV1PhoneTest, ChecksResentSectorEqualsFirst) {
    BootRomV1Phone::Behaviour behaviour;
    behaviour.refuseSector = 0;
    BootRomV1Phone phone(behaviour);
    RecordingLink link;
    Feed(phone, link, {0x5A});
    Feed(phone, link, Cat(Be32(0), Be32(2)));
    Feed(phone, link, {0x2D});
    link.Take();
    Feed(phone, link, {1, 2, 3});
    EXPECT_EQ(link.Take(), (Bytes{0x2A}));
    Feed(phone, link, {1, 3, 4}); // a different sector, right sum
    EXPECT_EQ(link.journal.Violations().size(), 1u);
}

TEST(BootRomV2PhoneTest, TakesAListAndSendsTheWordsBetweenImages) {
    BootRomV2Phone::Behaviour behaviour;
    behaviour.headerReply = 0x11;
    behaviour.imageReply = 0x22;
    behaviour.pendingReply = 0x33;
    BootRomV2Phone phone(behaviour);
    RecordingLink link;
    const Bytes a{1, 2, 3};
    // No flags, so a checksum follows and this is not the last image: the header gets 0x11, and
    // the image gets 0x22 then 0x33.
    Feed(phone, link, Le32(0x5A000000));
    Feed(phone, link, Cat(Le32(0x1000), Le32(3)));
    EXPECT_EQ(link.Take(), Le32(0x11));
    Feed(phone, link, Cat(a, Le32(Sum32(a))));
    EXPECT_EQ(link.Take(), Cat(Le32(0x22), Le32(0x33)));
    const Bytes b{9, 9};
    // With the last-image flag set, only imageReply follows.
    Feed(phone, link, Le32(0x5A000003)); // last image, no checksum
    Feed(phone, link, Cat(Le32(0x2000), Le32(2)));
    link.Take();
    Feed(phone, link, b);
    EXPECT_EQ(link.Take(), Le32(0x22));
    EXPECT_TRUE(phone.ListComplete());
    EXPECT_TRUE(link.journal.Violations().empty());
    EXPECT_EQ(phone.Memory()->ImageAt(0x1000), a);
    EXPECT_EQ(phone.Memory()->ImageAt(0x2000), b);
}

TEST(BootRomV2PhoneTest, RecordsBadCommandAndBadSum) {
    BootRomV2Phone phone;
    RecordingLink link;
    // 0x12 in the top byte is not the mark, so the phone records a violation and keeps waiting for
    // a command.
    Feed(phone, link, Le32(0x12000002));
    ASSERT_EQ(link.journal.Violations().size(), 1u);
    Feed(phone, link, Le32(0x5A000002));
    Feed(phone, link, Cat(Le32(0), Le32(1)));
    // Image {5} with sum 6 fails, so nothing is stored.
    Feed(phone, link, Cat(Bytes{5}, Le32(6)));
    EXPECT_EQ(link.journal.Violations().size(), 2u);
    EXPECT_EQ(phone.Memory()->Count(), 0u);
}

} // namespace
