// The phone's side of image and record downloads, driven byte by byte.

#include <gtest/gtest.h>

#include "HostBytes.h"

namespace vrdn::phonesim {
namespace {

using namespace test::wire;
using test::Ack;
using test::HostDriver;
using test::Message;
using test::Pattern;
using test::Sum8;

// 2^32 bytes. A sector-form address of 0x800000 units of 512 bytes lands here, since 0x800000 ×
// 512 = 2^23 × 2^9 = 2^32.
constexpr uint64_t k4GiB = uint64_t{1} << 32;

// Fixture holding one phone and a driver wired to it, so each test starts from a fresh phone.
class ImageDownload : public ::testing::Test {
protected:
    // Sends a whole image the way a well-behaved host does; returns the
    // sector sizes the phone asked for.
    std::vector<uint32_t> SendImage(uint16_t id, uint32_t addressParam, const std::vector<uint8_t> &image,
                                    uint8_t flags = 2) {
        // The start request carries the address, the byte size and a zero third word. Each answer
        // then comes back as a 16-byte reply read by host.Next().
        host.Send(Message(id, flags, {addressParam, static_cast<uint32_t>(image.size()), 0}));
        std::vector<uint32_t> sizes;
        size_t offset = 0;
        uint8_t lastSum = 0;
        // Set from the first sector request only. When its sum word is kSkipChecksum, the host
        // answers every request with kFinishedAckMore and stops comparing sector sums, though the
        // final kFinished sum is still checked.
        bool skip = false;
        while (true) {
            test::Reply reply = host.Next();
            // kFinished's first word is the sum of the last sector sent. An empty image never sent
            // one, so 0 is expected.
            if (reply.code == kFinished) {
                EXPECT_EQ(reply.w1, lastSum);
                host.Send(Ack(kFinishedAck));
                return sizes;
            }
            EXPECT_EQ(reply.code, kImageOk);
            if (reply.code != kImageOk)
                return sizes;
            // The first request has no earlier sector, so its sum word is either 0 or the skip
            // marker and is not compared with lastSum.
            if (sizes.empty()) {
                skip = reply.w2 == kSkipChecksum;
            } else if (!skip) {
                // Each later request carries the sum of the sector just sent in its second word,
                // e.g. 0x26 after the bytes 0x61 0x62 0x63.
                EXPECT_EQ(reply.w2, lastSum);
            }
            sizes.push_back(reply.w1);
            host.Send(Ack(skip ? kFinishedAckMore : kImageOkAck));
            // The sector is the next w1 bytes of the image. offset advances by whatever size the
            // phone asked for, not by a fixed size.
            std::vector<uint8_t> sector(image.begin() + static_cast<std::ptrdiff_t>(offset),
                                        image.begin() + static_cast<std::ptrdiff_t>(offset + reply.w1));
            host.Send(sector);
            lastSum = Sum8(sector);
            offset += reply.w1;
        }
    }

    FlashLoaderPhone phone;
    HostDriver host{phone};
};

TEST_F(ImageDownload, StoresTheImageInSectorsOfTheSetSize) {
    const std::vector<uint8_t> image = Pattern(2 * 0x84000 + 5, 1);
    // 2 × 0x84000 + 5 bytes arrive as two full 0x84000 sectors and a last one cut to the 5 bytes
    // left.
    EXPECT_EQ(SendImage(kStartReq, 0x200000, image), (std::vector<uint32_t>{0x84000, 0x84000, 5}));
    EXPECT_EQ(phone.ReadMemory(0x200000, image.size()), image);
    EXPECT_TRUE(phone.Violations().empty());
    ASSERT_EQ(phone.Transfers().size(), 1u);
    EXPECT_TRUE(phone.Transfers()[0].finished);
    // The flags byte of the start request is kept in the transfer's record.
    EXPECT_EQ(phone.Transfers()[0].flags, 2);
    // A zero wait only passes if the phone already noted a request during the download.
    EXPECT_TRUE(phone.WaitForRequest(std::chrono::milliseconds(0)));
}

TEST_F(ImageDownload, SectorFormAddressesCount512ByteUnits) {
    const std::vector<uint8_t> image = Pattern(1000, 9);
    SendImage(kStartReqSector, 0x800000, image, 8);
    // The image is read back at byte address k4GiB, not at 0x800000.
    EXPECT_EQ(phone.ReadMemory(k4GiB, image.size()), image);
    ASSERT_EQ(phone.Transfers().size(), 1u);
    EXPECT_TRUE(phone.Transfers()[0].sectorForm);
    EXPECT_EQ(phone.Transfers()[0].address, k4GiB);
    EXPECT_TRUE(phone.Violations().empty());
}

TEST_F(ImageDownload, SectorFormBelowFourGibIsAViolation) {
    // 0x7FFFFF × 512 = 4 GiB − 512. This gives one violation, and the phone sends no reply at all.
    host.Send(Message(kStartReqSector, 2, {0x7FFFFF, 10, 0}));
    EXPECT_EQ(host.Pending(), 0u);
    ASSERT_EQ(phone.Violations().size(), 1u);
}

TEST_F(ImageDownload, EmptyImageFinishesAtOnce) {
    // Size 0 means no sector is requested, so the first reply is already kFinished.
    host.Send(Message(kStartReq, 2, {0, 0, 0}));
    test::Reply reply = host.Next();
    EXPECT_EQ(reply.code, kFinished);
    host.Send(Ack(kFinishedAck));
    EXPECT_TRUE(phone.Violations().empty());
}

TEST_F(ImageDownload, SkipMarkerWantsTheOtherAck) {
    FlashLoaderSettings settings;
    settings.skipChecksums = true;
    phone.SetSettings(settings);
    // 0x84001 bytes take two sectors, 0x84000 and 1. SendImage answers both with kFinishedAckMore.
    SendImage(kStartReq, 0, Pattern(0x84001, 2));
    EXPECT_TRUE(phone.Violations().empty());

    // A second start on the same phone, again with the marker. Answering it with kImageOkAck
    // instead of kFinishedAckMore is one violation, and its text names 0xF5.
    host.Send(Message(kStartReq, 3, {0, 16, 0}));
    EXPECT_EQ(host.Next().w2, kSkipChecksum);
    host.Send(Ack(kImageOkAck));
    ASSERT_EQ(phone.Violations().size(), 1u);
    EXPECT_NE(phone.Violations()[0].find("expected acknowledgement 0xF5"), std::string::npos);
}

TEST_F(ImageDownload, ScheduledSectorsAndSumWords) {
    FlashLoaderFaults faults;
    // A per-request schedule: sizes 3 and 2, then nullopt for whatever is left (8 − 3 − 2 = 3).
    // Each size is paired with the sum word to put in that request.
    faults.sectors = {{3, SumWord::Correct}, {2, SumWord::Wrong}, {std::nullopt, SumWord::SkipMarker}};
    faults.finishedWord = SumWord::Wrong;
    phone.SetFaults(faults);
    host.Send(Message(kStartReq, 2, {0x1000, 8, 0}));
    test::Reply first = host.Next();
    EXPECT_EQ(first.w1, 3u);
    // The first request's correct sum word is 0, as no sector came before it.
    EXPECT_EQ(first.w2, 0u);
    host.Send(Ack(kImageOkAck));
    host.Send({0x61, 0x62, 0x63});
    test::Reply second = host.Next();
    EXPECT_EQ(second.w1, 2u);
    // 0x61 + 0x62 + 0x63 = 0x126, so the correct sum would be 0x26. The Wrong word must differ
    // from it.
    EXPECT_NE(second.w2, 0x26u);
    host.Send(Ack(kImageOkAck));
    host.Send({0xFF, 0xFF});
    test::Reply third = host.Next();
    EXPECT_EQ(third.w1, 3u) << "the rest of the image";
    EXPECT_EQ(third.w2, kSkipChecksum) << "a marker in a later request is just a value";
    // The ordinary acknowledgement is taken here without a violation, so skip mode was not
    // switched on by the marker.
    host.Send(Ack(kImageOkAck));
    host.Send({1, 2, 3});
    test::Reply finished = host.Next();
    EXPECT_EQ(finished.code, kFinished);
    // The last sector 1 + 2 + 3 sums to 6. finishedWord Wrong makes kFinished carry some other
    // value.
    EXPECT_NE(finished.w1, 6u);
    EXPECT_TRUE(phone.Violations().empty());
}

TEST_F(ImageDownload, RefusalsAndRangesBeyondTheFlash) {
    FlashLoaderFaults faults;
    faults.refusal = kAddrWrong;
    // The refusal code replaces kImageOk as the answer to the start request, and no sector is
    // asked for.
    phone.SetFaults(faults);
    host.Send(Message(kStartReq, 2, {0, 10, 0}));
    EXPECT_EQ(host.Next().code, kAddrWrong);
    // After a refusal the phone takes a new start request. This one is a range error, answered
    // with kImageTooLarge rather than recorded as a violation.
    host.Send(Message(kStartReqSector, 2, {0xFFFFFF, 0x1000, 0}));
    EXPECT_EQ(host.Next().code, kImageTooLarge) << "8 GiB - 512 + 4 KiB is past the end";
    EXPECT_TRUE(phone.Violations().empty());
}

TEST_F(ImageDownload, NoiseSilenceAndHangUpFollowTheReplyCount) {
    FlashLoaderFaults faults;
    // Noise keyed by 1 goes out, as two extra 16-byte frames, just before the reply numbered 1
    // counting from 0, which here is kFinished.
    faults.noise[1] = {kFailed, 0x55};
    // Silence follows the second real reply. The noise frames do not count toward it, since
    // kFinished still arrives.
    faults.silentAfterReplies = 2;
    phone.SetFaults(faults);
    host.Send(Message(kStartReq, 2, {0, 8, 0}));
    EXPECT_EQ(host.Next().code, kImageOk);
    host.Send(Ack(kImageOkAck));
    host.Send({1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(host.Next().code, kFailed);
    EXPECT_EQ(host.Next().code, 0x55);
    EXPECT_EQ(host.Next().code, kFinished);
    host.Send(Ack(kFinishedAck));
    // The next start request gets no answer at all and records no violation.
    host.Send(Message(kStartReq, 2, {0, 8, 0}));
    EXPECT_EQ(host.Pending(), 0u) << "the phone fell silent";
    EXPECT_TRUE(phone.Violations().empty());
}

TEST_F(ImageDownload, WrongFramesInTheMiddleAreViolations) {
    host.Send(Message(kStartReq, 2, {0, 8, 0}));
    host.Next();
    // kFinishedAck arrives where kImageOkAck is due.
    host.Send(Ack(kFinishedAck));
    EXPECT_EQ(phone.Violations().size(), 1u);
    // Even the acknowledgement that would have been right adds no second violation.
    host.Send(Ack(kImageOkAck));
    EXPECT_EQ(phone.Violations().size(), 1u) << "a broken phone ignores the rest";
}

// Records of 0x10C bytes (0x100 data + header), three Nucleus and one WinMobile.
std::vector<uint8_t> Record(uint32_t address, uint32_t dataLength, uint32_t slot, uint8_t seed) {
    // The header is three little-endian words: address, data length, then the constant 7. That
    // makes 12 bytes, so 0x100 data bytes fill a 0x10C slot exactly.
    std::vector<uint8_t> bytes;
    test::PutLe(bytes, address, 4);
    test::PutLe(bytes, dataLength, 4);
    test::PutLe(bytes, 7, 4);
    std::vector<uint8_t> data = Pattern(dataLength, seed);
    bytes.insert(bytes.end(), data.begin(), data.end());
    // Pads with zeros up to slot. When 12 + dataLength exceeds slot it cuts bytes off instead,
    // which keeps the header's stated length but drops the tail of the data.
    bytes.resize(slot, 0);
    return bytes;
}

TEST(RecordDownload, BatchesWholeRecordsPaddedWithZeros) {
    FlashLoaderPhone phone;
    FlashLoaderSettings settings;
    // The largest batch the phone asks for in one go.
    settings.recordTransferSize = 0x300;
    phone.SetSettings(settings);
    HostDriver host(phone);
    // Flags 1 with two words: 3 records, 3 × 0x10C = 0x324 bytes in all.
    host.Send(Message(kStartReq, 1, {3, 0x324}));
    test::Reply first = host.Next();
    EXPECT_EQ(first.code, kImageOk);
    // 0x300 holds two whole 0x10C records (0x218 bytes) with 0xE8 left, too little for the third.
    EXPECT_EQ(first.w1, 0x300u);
    host.Send(Ack(kImageOkAck));
    std::vector<uint8_t> batch = Record(0x1000, 0x100, 0x10C, 1);
    std::vector<uint8_t> second = Record(0x2000, 0x100, 0x10C, 2);
    batch.insert(batch.end(), second.begin(), second.end());
    // The 0xE8 bytes after the second record must be zeros.
    batch.resize(0x300, 0);
    host.Send(batch);
    test::Reply next = host.Next();
    EXPECT_EQ(next.w1, 0x10Cu) << "only the record left";
    // The sum covers the whole batch, padding included.
    EXPECT_EQ(next.w2, Sum8(batch));
    host.Send(Ack(kImageOkAck));
    std::vector<uint8_t> last = Record(0x3000, 0x100, 0x10C, 3);
    host.Send(last);
    test::Reply finished = host.Next();
    EXPECT_EQ(finished.code, kFinished);
    EXPECT_EQ(finished.w1, Sum8(last));

    // kMoreRecords in place of kFinishedAck keeps the session open for another record start, here
    // with flags 0.
    host.Send(Ack(kMoreRecords));
    // One record of 12 + 0x20 = 0x2C bytes.
    host.Send(Message(kStartReq, 0, {1, 0x2C}));
    EXPECT_EQ(host.Next().w1, 0x2Cu);
    host.Send(Ack(kImageOkAck));
    host.Send(Record(0x9000, 0x20, 0x2C, 4));
    EXPECT_EQ(host.Next().code, kFinished);
    host.Send(Ack(kFinishedAck));

    EXPECT_TRUE(phone.Violations().empty());
    const std::vector<FlashLoaderRecord> records = phone.Records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[2].address, 0x3000u);
    // The fourth record's group is 0, the flags byte of its start request.
    EXPECT_EQ(records[3].group, 0);
    EXPECT_EQ(phone.ReadMemory(0x2000, 0x100), Pattern(0x100, 2));
    EXPECT_EQ(phone.ReadMemory(0x9000, 0x20), Pattern(0x20, 4));
}

// One refused batch: the name used as the test's name, the bytes of the first record, and the byte
// that fills the batch up to 0x60.
struct BadBatch {
    const char *name;
    std::vector<uint8_t> first; // the first of two records in a 0x60-byte batch of 0x2C-byte slots
    uint8_t padding;
};

// Lets googletest print a case by its name alone instead of dumping its bytes.
inline void PrintTo(const BadBatch &c, std::ostream *os) { *os << c.name; }

class RecordDownloadChecks : public ::testing::TestWithParam<BadBatch> {};

TEST_P(RecordDownloadChecks, RefusesBatchesThatAreNoWholeRecords) {
    FlashLoaderPhone phone;
    FlashLoaderSettings settings;
    settings.recordTransferSize = 0x60;
    phone.SetSettings(settings);
    HostDriver host(phone);
    // Three records of 0x2C bytes, 0x84 in all. The first 0x60-byte batch takes two slots (0x58
    // bytes) plus 8 padding bytes.
    host.Send(Message(kStartReq, 1, {3, 3 * 0x2C}));
    EXPECT_EQ(host.Next().w1, 0x60u);
    host.Send(Ack(kImageOkAck));
    std::vector<uint8_t> batch = GetParam().first;
    std::vector<uint8_t> second = Record(0x100, 0x20, 0x2C, 2);
    batch.insert(batch.end(), second.begin(), second.end());
    batch.resize(0x60, GetParam().padding);
    host.Send(batch);
    // Each bad batch is one violation, and the phone answers nothing.
    EXPECT_EQ(phone.Violations().size(), 1u);
    EXPECT_EQ(host.Pending(), 0u);
}

// In LongerThanItsSlot, 12 + 0x21 = 0x2D, so Record cuts it to 0x2C while its header still claims
// 0x21. In ShorterThanItsSlot, 12 + 0x1F = 0x2B, one byte short of the slot. PaddingNotZero fills
// the 8 trailing bytes with 1.
INSTANTIATE_TEST_SUITE_P(Batches, RecordDownloadChecks,
                         ::testing::Values(BadBatch{"LongerThanItsSlot", Record(0, 0x21, 0x2C, 1), 0},
                                           BadBatch{"ShorterThanItsSlot", Record(0, 0x1F, 0x2C, 1), 0},
                                           BadBatch{"PaddingNotZero", Record(0, 0x20, 0x2C, 1), 1}),
                         [](const auto &info) { return info.param.name; });

TEST(RecordDownload, WinMobileGroupOnlyAfterMoreRecords) {
    FlashLoaderPhone phone;
    HostDriver host(phone);
    // A record start with flags 0 as the very first request is a violation.
    host.Send(Message(kStartReq, 0, {1, 0x2C}));
    EXPECT_EQ(phone.Violations().size(), 1u);

    FlashLoaderPhone other;
    HostDriver second(other);
    second.Send(Message(kStartReq, 1, {1, 0x2C}));
    second.Next();
    second.Send(Ack(kImageOkAck));
    second.Send(Record(0, 0x20, 0x2C, 1));
    second.Next();
    // After kMoreRecords the phone wants the flags-0 record start, so an image start with flags 2
    // is a violation.
    second.Send(Ack(kMoreRecords));
    second.Send(Message(kStartReq, 2, {0, 4, 0}));
    EXPECT_EQ(other.Violations().size(), 1u);
}

} // namespace
} // namespace vrdn::phonesim
