// The phone's side of read-back, erase, loop-backs, flash information, IMEI,
// mode bytes and reset.

#include <gtest/gtest.h>

#include "UsbCodeHost.h"
#include "phonesim/RecordingLink.h"

namespace vrdn::phonesim {
namespace {

using namespace test::names;

class UsbCodeService : public ::testing::Test {
protected:
    UsbCodePhone phone;
    test::Host host{phone};
};

// 0x30000 bytes come back as blocks of 0x20000 then 0x10000. Each 0x26 answer gets Ack(0x30)
// before its w1 bytes are taken, and the first non-0x26 answer is dropped before Ack(0x31) closes
// the upload.
TEST_F(UsbCodeService, ReadBackServesTheFlashInBlocks) {
    const auto stored = Bytes(0x30000, 4);
    phone.WriteMemory(0x400000, stored);
    host.Send(Packet(0x5B, 0, 0x400000, 0x30000));
    std::vector<uint8_t> got;
    uint8_t lastSum = 0;
    for (test::Answer answer = host.Next(); answer.code == 0x26; answer = host.Next()) {
        if (!got.empty()) {
            // Unlike downloads, the whole w2 word must equal the previous block's sum.
            EXPECT_EQ(answer.w2, lastSum);
        }
        host.Send(Ack(0x30));
        const auto block = host.Take(answer.w1);
        lastSum = Sum(block);
        got.insert(got.end(), block.begin(), block.end());
    }
    host.Send(Ack(0x31));
    EXPECT_EQ(got, stored);
    ASSERT_EQ(phone.Uploads().size(), 1u);
    EXPECT_EQ(phone.Uploads()[0].blocks, (std::vector<uint32_t>{0x20000, 0x10000}));
    EXPECT_TRUE(phone.Uploads()[0].finished);
    EXPECT_TRUE(phone.Violations().empty());
}

// Two 2048-byte pages come as one 4224-byte block: page 0 at 0, its 64 spare bytes of 0xFF at
// 2048, then page 1 at 2112.
TEST_F(UsbCodeService, ReadBackWithSpareGivesEachPageItsSpareArea) {
    phone.WriteMemory(0x20000, Bytes(4096, 8));
    host.Send(Packet(0x3C, 0, 0x20000, 2 * (2048 + 64)));
    EXPECT_EQ(host.Next().w1, 2u * (2048 + 64));
    host.Send(Ack(0x30));
    const auto stream = host.Take(2 * (2048 + 64));
    const auto data = Bytes(4096, 8);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 2048, stream.begin()));
    EXPECT_EQ(std::vector<uint8_t>(stream.begin() + 2048, stream.begin() + 2112),
              std::vector<uint8_t>(64, 0xFF));
    EXPECT_TRUE(std::equal(data.begin() + 2048, data.end(), stream.begin() + 2112));
    EXPECT_EQ(host.Next().code, 0x29);
}

// Erasing from 0x100800 keeps the first 0x800 of the 0x1000 bytes at 0x100000 and sets the rest to
// 0xFF. Each answer is 8 bytes, the noise 0x26 and 0x3A preceding the 0x3B status. Address
// 0xFFFFFFFF with length 0 is a whole erase and clears 0x100000 too.
TEST_F(UsbCodeService, EraseAnswersWithEightByteStatus) {
    phone.WriteMemory(0x100000, Bytes(0x1000, 1));
    UsbCodeFaults faults;
    faults.noise[0] = {0x26, 0x3A};
    phone.SetFaults(faults);
    host.Send(Packet(0x3A, 0, 0x100800, 0x8000000));
    EXPECT_EQ(host.Next(8).code, 0x26);
    EXPECT_EQ(host.Next(8).code, 0x3A);
    EXPECT_EQ(host.Next(8).code, 0x3B);
    EXPECT_EQ(host.Pending(), 0u);
    EXPECT_EQ(phone.ReadMemory(0x100000, 0x800), std::vector<uint8_t>(Bytes(0x800, 1)));
    EXPECT_EQ(phone.ReadMemory(0x100800, 0x800), std::vector<uint8_t>(0x800, 0xFF));
    host.Send(Packet(0x3A, 0, 0xFFFFFFFF, 0));
    EXPECT_EQ(host.Next(8).code, 0x3B);
    EXPECT_EQ(phone.ReadMemory(0x100000, 0x800), std::vector<uint8_t>(0x800, 0xFF));
    ASSERT_EQ(phone.Erases().size(), 2u);
    EXPECT_TRUE(phone.Erases()[1].whole);
}

// The 0x32 answer is checked against 0x300 and 3, the block size and round count used below. Each
// round is seeded by its number and echoed back whole, and the packet's 0x1234 is kept as the
// loop-back's value.
TEST_F(UsbCodeService, LoopBackEchoesEachRound) {
    host.Send(Packet(0x33, 0, 0x1234, 0x300));
    host.ExpectNext(0x32, 0x300, 3);
    host.Send(Ack(0x30));
    for (uint8_t round = 0; round < 3; ++round) {
        const auto bytes = Bytes(0x300, round);
        host.Send(bytes);
        EXPECT_EQ(host.Take(0x300), bytes);
    }
    EXPECT_EQ(phone.Loopbacks()[0].roundsEchoed, 3u);
    EXPECT_EQ(phone.Loopbacks()[0].value, 0x1234u);
    EXPECT_TRUE(phone.WaitForRequest(std::chrono::milliseconds(0)));
}

// After a 0x3D start every byte is loop-back data: the second 16-byte packet is counted in the
// 1024 + 16 sunk bytes instead of starting another loop-back, and nothing is answered.
TEST_F(UsbCodeService, SizedLoopBackTakesEverythingAfterItsStart) {
    host.Send(Packet(0x3D, 0, 0, 0));
    host.Send(Bytes(1024, 1));
    host.Send(Packet(0x3D, 0, 0, 0));
    EXPECT_EQ(phone.SizedLoopbackStarts(), 1u);
    EXPECT_EQ(phone.SinkBytes(), 1024u + 16u);
    EXPECT_EQ(host.Pending(), 0u);
}

// The reply is a 16-byte frame plus 8 bytes: code 0x3B in byte 0 and a fixed four-byte value at
// bytes 4 to 7.
TEST_F(UsbCodeService, FlashInformationIsItsSizePlusEight) {
    host.Send(Packet(0x38, 0, 0, 0));
    const auto reply = host.Take(16 + 8);
    EXPECT_EQ(reply[0], 0x3B);
    EXPECT_EQ(std::vector<uint8_t>(reply.begin() + 4, reply.begin() + 8),
              (std::vector<uint8_t>{0xEC, 0xDA, 0x10, 0x95}));
    EXPECT_EQ(host.Pending(), 0u);
}

// Reads of 15 and 30 bytes each return code 0x29 with that many stored bytes from offset 4, closed
// by Ack(0x31); a size of 16 is a violation.
TEST_F(UsbCodeService, ImeiReadForOneAndTwoSims) {
    phone.SetImei(Bytes(30, 2));
    for (uint32_t size : {15u, 30u}) {
        host.Send(Packet(0x3F, 3, size, 0));
        const auto reply = host.Take(size + 8);
        EXPECT_EQ(reply[0], 0x29);
        const auto expected = Bytes(30, 2);
        EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + size, reply.begin() + 4));
        host.Send(Ack(0x31));
    }
    host.Send(Packet(0x3F, 3, 16, 0));
    EXPECT_EQ(phone.Violations().size(), 1u);
}

// The packet's fourth word is the byte sum of the IMEI to follow; a sum off by one (cut to 8 bits)
// makes the sent bytes a violation.
TEST_F(UsbCodeService, ImeiWriteChecksTheAnnouncedSum) {
    const auto imei = Bytes(15, 6);
    host.Send(Packet(0x3E, 3, 15, Sum(imei)));
    EXPECT_EQ(host.Next().code, 0x26);
    host.Send(imei);
    const test::Answer done = host.Next();
    EXPECT_EQ(done.code, 0x29);
    host.Send(Ack(0x31));
    EXPECT_EQ(phone.Imei(), imei);

    host.Send(Packet(0x3E, 3, 15, static_cast<uint8_t>(Sum(imei) + 1)));
    host.Next();
    host.Send(imei);
    EXPECT_EQ(phone.Violations().size(), 1u);
}

TEST_F(UsbCodeService, ModeBytesAreEchoed) {
    host.Send({'u'});
    host.Send({'c'});
    host.Send({0x5C});
    EXPECT_EQ(host.Take(3), (std::vector<uint8_t>{'u', 'c', 0x5C}));
    // Under wrong-echo the phone echoes 0x00, yet the byte still counts as the fourth mode byte.
    phone.SetFaults(*UsbCodeScenarioFaults("wrong-echo"));
    host.Send({'u'});
    EXPECT_EQ(host.Take(1), (std::vector<uint8_t>{0x00}));
    EXPECT_EQ(phone.ModeBytes().size(), 4u);
}

TEST_F(UsbCodeService, ResetMakesThePhoneLeave) {
    RecordingLink link;
    const auto reset = Packet(0x37, 0, 0, 0);
    // Bytes go straight to OnBytes with a RecordingLink, not through host, so the disconnect shows
    // on the link.
    phone.OnBytes(reset.data(), reset.size(), link);
    EXPECT_TRUE(link.disconnected);
    EXPECT_EQ(phone.Resets(), 1u);
    EXPECT_TRUE(phone.HasLeft());
}

// Every listed scenario name resolves to faults; an unknown name gives nullopt.
TEST(UsbCodeScenarios, EveryScenarioHasFaults) {
    for (const UsbCodeScenario &scenario : UsbCodeScenarios())
        EXPECT_TRUE(UsbCodeScenarioFaults(scenario.name).has_value()) << scenario.name;
    EXPECT_FALSE(UsbCodeScenarioFaults("no-such").has_value());
}

} // namespace
} // namespace vrdn::phonesim
