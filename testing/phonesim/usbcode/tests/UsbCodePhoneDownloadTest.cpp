// The phone's side of plain and record downloads, driven byte by byte.

#include <gtest/gtest.h>

#include "UsbCodeHost.h"

namespace vrdn::phonesim {
namespace {

using namespace test::names;

// Fixture with one phone built from Settings() and a host bound to it; phone is declared before
// host, so it already exists when host is constructed.
class UsbCodeDownload : public ::testing::Test {
protected:
    // Answers every FP_ImageOK with its acknowledgement and the bytes asked
    // for, as a correct host does; returns the block sizes asked.
    std::vector<uint32_t> Serve(const std::vector<uint8_t> &source) { return Serve(source, host); }
    // Plays a correct host: each 0x26 answer asks for w1 bytes, which go out after Ack(0x30) from
    // a running offset into source. From the second request on, the low byte of w2 must equal the
    // byte sum of the block sent before. Example: a 0x2800-byte image with 0x1000 sectors gives
    // requests 0x1000, 0x1000, 0x800 at offsets 0, 0x1000, 0x2000. The phone must never ask past
    // the end of source.
    static std::vector<uint32_t> Serve(const std::vector<uint8_t> &source, test::Host &host) {
        std::vector<uint32_t> sizes;
        size_t offset = 0;
        uint8_t lastSum = 0;
        // Ends at the first answer that is not 0x26, which is read and dropped here, so a test
        // needing that closing answer drives the exchange by hand.
        for (test::Answer answer = host.Next(); answer.code == 0x26; answer = host.Next()) {
            if (!sizes.empty()) {
                // The first request has no earlier block, so its w2 goes unchecked.
                EXPECT_EQ(answer.w2 & 0xFF, lastSum);
            }
            sizes.push_back(answer.w1);
            host.Send(Ack(0x30));
            const std::vector<uint8_t> block(source.begin() + static_cast<std::ptrdiff_t>(offset),
                                             source.begin() +
                                                 static_cast<std::ptrdiff_t>(offset + answer.w1));
            host.Send(block);
            lastSum = Sum(block);
            offset += answer.w1;
        }
        return sizes;
    }

    // Each record is a 12-byte little-endian header (address, data length, the word 0x77) followed
    // by dataLength bytes from Bytes with seed plus index. Addresses run on without gaps:
    // Records(3, 0x4100, 0x10000, 1) places data at 0x10000, 0x14100 and 0x18200, each record
    // 0x410C bytes long.
    static std::vector<uint8_t> Records(uint32_t count, uint32_t dataLength, uint32_t firstAddress,
                                        uint8_t seed) {
        std::vector<uint8_t> bytes;
        for (uint32_t index = 0; index < count; ++index) {
            test::AppendLe32(bytes, firstAddress + index * dataLength);
            test::AppendLe32(bytes, dataLength);
            test::AppendLe32(bytes, 0x77);
            const auto data = Bytes(dataLength, static_cast<uint8_t>(seed + index));
            bytes.insert(bytes.end(), data.begin(), data.end());
        }
        return bytes;
    }

    // The 0x1000 sector size sets the plain-image block size seen below; 0x9000 bounds one record
    // block.
    UsbCodeSettings Settings() {
        UsbCodeSettings settings;
        settings.sectorSize = 0x1000;
        settings.recordTransferSize = 0x9000;
        return settings;
    }

    UsbCodePhone phone{Settings()};
    test::Host host{phone};
};

// The same 0x2800-byte image goes to 0x100000 three times under different ids and flags. Each is
// split 0x1000, 0x1000, 0x800 and closed with Ack(0x31), and only the last transfer's flags are
// checked.
TEST_F(UsbCodeDownload, PlainImageLandsInTheFlashInBlocksOfTheSetSize) {
    const auto image = Bytes(0x2800, 3);
    for (const auto &[id, flags] : {std::pair<uint8_t, uint8_t>{0x5A, 0}, {0x34, 2}, {0x34, 0x0B}}) {
        host.Send(Packet(id, flags, 0x100000, static_cast<uint32_t>(image.size())));
        EXPECT_EQ(Serve(image), (std::vector<uint32_t>{0x1000, 0x1000, 0x800}));
        host.Send(Ack(0x31));
    }
    EXPECT_EQ(phone.ReadMemory(0x100000, image.size()), image);
    ASSERT_EQ(phone.Transfers().size(), 3u);
    EXPECT_TRUE(phone.Transfers()[2].finished);
    EXPECT_EQ(phone.Transfers()[2].flags, 0x0B);
    EXPECT_TRUE(phone.Violations().empty());
}

// Driven by hand because Serve drops the closing answer: 0x1800 bytes come in blocks of 0x1000 and
// 0x800, and the 0x29 answer's w1 is the sum of the 0x800-byte tail only.
TEST_F(UsbCodeDownload, FinishedCarriesTheLastBlocksSum) {
    const auto image = Bytes(0x1800, 5);
    host.Send(Packet(0x5A, 0, 0, static_cast<uint32_t>(image.size())));
    host.Next();
    host.Send(Ack(0x30));
    host.Send({image.begin(), image.begin() + 0x1000});
    EXPECT_EQ(host.Next().w1, 0x800u);
    host.Send(Ack(0x30));
    host.Send({image.begin() + 0x1000, image.end()});
    const test::Answer finished = host.Next();
    EXPECT_EQ(finished.code, 0x29);
    EXPECT_EQ(finished.w1, Sum({image.begin() + 0x1000, image.end()}));
}

// The first packet has flags 1 and the second flags 0, and the recorded groups follow them.
// Ack(0x35) after the first group is followed by the second group's packet, while Ack(0x31) closes
// the session.
TEST_F(UsbCodeDownload, NucleusGroupThenWinMobileGroupAfterMoreRecords) {
    const auto nucleus = Records(3, 0x4100, 0x10000, 1);
    const auto winMobile = Records(2, 0x4100, 0x200000, 9);
    host.Send(Packet(0x34, 1, 3, static_cast<uint32_t>(nucleus.size())));
    // 0x9000 bytes hold two whole records of 0x410C.
    EXPECT_EQ(Serve(nucleus), (std::vector<uint32_t>{2 * 0x410C, 0x410C}));
    host.Send(Ack(0x35));
    host.Send(Packet(0x34, 0, 2, static_cast<uint32_t>(winMobile.size())));
    EXPECT_EQ(Serve(winMobile), (std::vector<uint32_t>{2 * 0x410C}));
    host.Send(Ack(0x31));

    ASSERT_EQ(phone.Records().size(), 5u);
    EXPECT_EQ(phone.Records()[0].group, 1);
    EXPECT_EQ(phone.Records()[4].group, 0);
    // Record 4 is the second WinMobile record: 0x200000 + 1 * 0x4100.
    EXPECT_EQ(phone.Records()[4].address, 0x204100u);
    EXPECT_EQ(phone.ReadMemory(0x14100, 0x4100), Bytes(0x4100, 2));
    EXPECT_TRUE(phone.Violations().empty());
    EXPECT_TRUE(phone.WaitForRequest(std::chrono::milliseconds(0)));
}

// A fresh phone per case keeps each expected single violation apart from the other case's.
TEST_F(UsbCodeDownload, RecordFaultsAreViolations) {
    struct Case {
        const char *what;
        uint8_t flags;
        uint32_t declaredLength;
    };
    const Case cases[] = {
        {"4K-page bit on small records", 0x80, 0x4100},
        {"record header length differs from its slot", 0, 0x4000},
    };
    for (const Case &c : cases) {
        UsbCodePhone fresh{Settings()};
        test::Host h{fresh};
        auto records = Records(1, 0x4100, 0x40000, 4);
        // Bytes 4 and 5 are the low half of the length field after the 4-byte address. For 0x4000
        // they become 0x00, 0x40; the first case writes the unchanged 0x4100 back.
        records[4] = static_cast<uint8_t>(c.declaredLength);
        records[5] = static_cast<uint8_t>(c.declaredLength >> 8);
        h.Send(Packet(0x34, c.flags, 1, static_cast<uint32_t>(records.size())));
        // The phone may refuse the start packet without asking for data, so records are sent only
        // when an answer is waiting.
        if (h.Pending() > 0) {
            h.Next();
            h.Send(Ack(0x30));
            h.Send(records);
        }
        EXPECT_EQ(fresh.Violations().size(), 1u) << c.what;
    }
}

// The first block is cut to 0x400 and the second set to 0x800 with a wrong low sum byte. The third
// keeps its size but gets noise in the high bits of its sum word. noise[1] puts answers 0x27 and
// 0x2A between the first block and the second request.
TEST_F(UsbCodeDownload, FaultsShapeTheAnswers) {
    UsbCodeFaults faults;
    faults.blocks = {{0x400u}, {0x800u, UsbCodeSumWord::WrongLow}, {std::nullopt, UsbCodeSumWord::HighNoise}};
    faults.noise[1] = {0x27, 0x2A};
    phone.SetFaults(faults);
    const auto image = Bytes(0x2000, 7);
    host.Send(Packet(0x5A, 0, 0, static_cast<uint32_t>(image.size())));
    EXPECT_EQ(host.Next().w1, 0x400u);
    host.Send(Ack(0x30));
    host.Send({image.begin(), image.begin() + 0x400});
    EXPECT_EQ(host.Next().code, 0x27);
    EXPECT_EQ(host.Next().code, 0x2A);
    const test::Answer second = host.Next();
    EXPECT_EQ(second.w1, 0x800u);
    EXPECT_NE(second.w2 & 0xFF, Sum({image.begin(), image.begin() + 0x400}));
    host.Send(Ack(0x30));
    host.Send({image.begin() + 0x400, image.begin() + 0xC00});
    const test::Answer third = host.Next();
    EXPECT_EQ(third.w2 & 0xFF, Sum({image.begin() + 0x400, image.begin() + 0xC00}));
    // The low byte still matches, which is all Serve compares, so HighNoise shows only in the bits
    // above it.
    EXPECT_NE(third.w2, third.w2 & 0xFF);
}

// Under addr-wrong, start packets are answered 0x2B or 0x2C depending on the packet. Under
// test-request, a plain download becomes a 0x32 request whose two 0x400-byte rounds are echoed,
// after which the phone waits for a request without violation.
TEST_F(UsbCodeDownload, RefusalsAndTheTestRequest) {
    phone.SetFaults(*UsbCodeScenarioFaults("addr-wrong"));
    host.Send(Packet(0x5A, 0, 0, 16));
    EXPECT_EQ(host.Next().code, 0x2B);
    host.Send(Packet(0x5A, 0, 0x0FFFFF00, 0x200));
    EXPECT_EQ(host.Next().code, 0x2C);

    phone.SetFaults(*UsbCodeScenarioFaults("test-request"));
    host.Send(Packet(0x5A, 0, 0, 0x1000));
    host.ExpectNext(0x32, 0x400, 2);
    host.Send(Ack(0x30));
    const auto round = Bytes(0x400, 1);
    for (int loop = 0; loop < 2; ++loop) {
        host.Send(round);
        EXPECT_EQ(host.Take(0x400), round);
    }
    EXPECT_TRUE(phone.WaitForRequest(std::chrono::milliseconds(0)));
    EXPECT_TRUE(phone.Violations().empty());
}

// The last acknowledgement of an exchange must come: a new request or a mode
// byte in its place is a fault (not echoed, not answered), after a plain
// image and after a group.
TEST_F(UsbCodeDownload, MissingLastAcknowledgementIsAViolation) {
    // Each case serves the whole data, then sends a wrong frame where the closing acknowledgement
    // belongs. It expects one violation, no further answers and no recorded mode byte.
    const auto image = Bytes(0x1800, 6);
    const auto nucleus = Records(1, 0x4100, 0x10000, 1);
    const struct {
        const char *what;
        std::vector<uint8_t> start;
        // Bound to image or nucleus above, which outlive cases.
        const std::vector<uint8_t> &data;
        std::vector<uint8_t> inPlaceOfAck;
    } cases[] = {
        {"request after an image", Packet(0x5A, 0, 0, 0x1800), image, Packet(0x38, 0, 0, 0)},
        {"mode byte after an image", Packet(0x5A, 0, 0, 0x1800), image, {'u'}},
        {"request after a group", Packet(0x34, 1, 1, uint32_t(nucleus.size())), nucleus,
         Packet(0x38, 0, 0, 0)},
        {"mode byte after a group", Packet(0x34, 1, 1, uint32_t(nucleus.size())), nucleus, {0x5C}},
    };
    for (const auto &c : cases) {
        UsbCodePhone fresh{Settings()};
        test::Host h{fresh};
        h.Send(c.start);
        // The static Serve is needed because the fixture's host is tied to the fixture's phone,
        // not to fresh.
        Serve(c.data, h);
        h.Send(c.inPlaceOfAck);
        // A mode byte is the start of a frame here, cut once more bytes come.
        h.Send(Packet(0x38, 0, 0, 0));
        EXPECT_EQ(fresh.Violations().size(), 1u) << c.what;
        EXPECT_EQ(h.Pending(), 0u) << c.what << ": the phone stops answering";
        EXPECT_TRUE(fresh.ModeBytes().empty()) << c.what;
    }
}

// Each frame goes to its own default-built phone and must give exactly one violation; the failure
// message shows the frame's first four bytes as a little-endian word.
TEST_F(UsbCodeDownload, WrongFramesAreViolations) {
    const std::vector<std::vector<uint8_t>> wrong = {
        Ack(0x31),                         // acknowledgement with no exchange
        Packet(0x3F, 0, 15, 0),            // IMEI request without flags 3
        {0x5A, 0, 0x00, 0x80, 0, 0, 0, 0}, // tag above 0x7FFF
        Packet(0x41, 3, 15, 0),            // the flash loader library's id
    };
    for (const auto &bytes : wrong) {
        UsbCodePhone fresh;
        test::Host h{fresh};
        h.Send(bytes);
        EXPECT_EQ(fresh.Violations().size(), 1u) << test::Le32(bytes, 0);
    }
}

} // namespace
} // namespace vrdn::phonesim
