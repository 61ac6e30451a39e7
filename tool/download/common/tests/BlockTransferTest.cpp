// Blocks sent and received in pieces over a pty: piece sizes as the
// callbacks see them, the sum byte and its check, the USB transfer flag.

#include <unistd.h>

#include <chrono>
#include <vector>

#include "DownloadTestFixture.h"
#include "sorvind/BlockTransfer.h"
#include "sorvind/ComPort.h"
#include "sorvind/DownloadSettings.h"
#include "vrdn/testing/DescriptorCapture.h"

namespace {

using sorvind_test::Bytes;

// Callback arguments are recorded in call order for the tests to compare.
std::vector<int> progressCalls;
std::vector<uint32_t> pieceCalls;
void OnProgress(int value) { progressCalls.push_back(value); }
void OnPiece(uint32_t bytes) { pieceCalls.push_back(bytes); }

// The uint8_t cast wraps the sum modulo 256, matching the sum byte the transfer code sends and
// checks.
uint8_t Sum(const Bytes &bytes) {
    uint8_t sum = 0;
    for (uint8_t b : bytes) {
        sum = uint8_t(sum + b);
    }
    return sum;
}

class BlockTransferTest : public sorvind_test::DownloadTest {
protected:
    // Opens the port on the simulated phone's pty and registers OnPiece as the external callback,
    // which sends report each piece's length to.
    BlockTransferTest() : phone_(Phone(5)), record_(Record("COM5")) {
        EXPECT_EQ(sorvind::TOOL_OpenComPort(&record_), 0);
        sorvind::TOOL_SetExtProgressCb(&OnPiece);
    }
    ~BlockTransferTest() override { sorvind::TOOL_CloseComPort(&record_); }

    // Waits up to five seconds for count bytes, then pauses so that any extra byte sent after them
    // is captured too and fails the comparison.
    Bytes Received(size_t count) {
        EXPECT_TRUE(phone_.Record().WaitForBytes(count, std::chrono::seconds(5)));
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // nothing more may follow
        return phone_.Record().Bytes();
    }

    vrdn::phonesim::PtyTransport &phone_;
    ComPortRecord record_;
};

TEST_F(BlockTransferTest, SerialBlockGoesIn1024BytePiecesThenItsSum) {
    const Bytes block = sorvind_test::Pattern(2500);
    ASSERT_EQ(sorvind::SendSerialBlock(&record_, block.data(), 2500, &OnProgress), 0);
    // 2500 splits as 1024 + 1024 + 452. Progress gets 0 after each piece and 1 once at the end,
    // and the sum byte arrives as byte 2501.
    EXPECT_EQ(pieceCalls, (std::vector<uint32_t>{1024, 1024, 452}));
    EXPECT_EQ(progressCalls, (std::vector<int>{0, 0, 0, 1}));
    Bytes expected = block;
    expected.push_back(Sum(block));
    EXPECT_EQ(Received(2501), expected);
}

TEST_F(BlockTransferTest, UsbTransferFlagDropsTheSerialSumByte) {
    // With the flag set, exactly the 2500 block bytes arrive and no sum byte follows.
    sorvind::Settings().usbTransfer = 1;
    const Bytes block = sorvind_test::Pattern(2500);
    ASSERT_EQ(sorvind::SendSerialBlock(&record_, block.data(), 2500, nullptr), 0);
    EXPECT_EQ(Received(2500), block);
}

TEST_F(BlockTransferTest, UsbBlockGoesIn64KiBPiecesWithItsSumKept) {
    const Bytes block = sorvind_test::Pattern(70000, 3);
    uint8_t sum = 0;
    ASSERT_EQ(sorvind::_SendSectorEx(&record_, block.data(), 70000, &sum, &OnProgress), 0);
    EXPECT_EQ(sum, Sum(block));
    // 70000 splits as 65536 + 4464. The sum is reported through the pointer rather than sent.
    EXPECT_EQ(pieceCalls, (std::vector<uint32_t>{65536, 4464}));
    EXPECT_EQ(progressCalls, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(Received(70000), block);
}

TEST_F(BlockTransferTest, ReceivesCheckTheSumByteOrKeepTheSum) {
    const Bytes block = sorvind_test::Pattern(3000, 9);
    Bytes withSum = block;
    withSum.push_back(Sum(block));
    phone_.Send(withSum);
    Bytes buffer(3000);
    ASSERT_EQ(sorvind::_RecSector(&record_, buffer.data(), 3000, &OnProgress), 0);
    EXPECT_EQ(buffer, block);
    EXPECT_EQ(progressCalls, (std::vector<int>{0, 0, 0, 1}));
    // Unlike sending, receiving calls only the caller's progress callback.
    EXPECT_TRUE(pieceCalls.empty()) << "receiving tells the external callback nothing";

    // Corrupting the sum byte makes _RecSector return 1 and print the mismatch text.
    withSum.back() = uint8_t(withSum.back() + 1);
    phone_.Send(withSum);
    std::string printed;
    {
        vrdn::testing::DescriptorCapture out(STDOUT_FILENO);
        EXPECT_EQ(sorvind::_RecSector(&record_, buffer.data(), 3000, nullptr), 1);
        printed = out.Text();
    }
    EXPECT_EQ(printed, "CHECKSUM ERROR\n");

    phone_.Send(block);
    uint8_t sum = 0;
    // ReceiveDataChunks expects no sum byte on the line and gives the computed sum through the
    // pointer.
    ASSERT_EQ(sorvind::ReceiveDataChunks(&record_, buffer.data(), 3000, &sum, nullptr), 0);
    EXPECT_EQ(sum, Sum(block));
}

TEST_F(BlockTransferTest, SilentPhoneFailsTheReceiveWithTheReadsResult) {
    Bytes buffer(16);
    uint8_t sum = 0;
    vrdn::testing::DescriptorCapture out(STDOUT_FILENO);
    // Nothing is sent, so the read times out, and its result 212 (Timeout) comes back unchanged;
    // stdout is captured to keep prints out of the test log.
    EXPECT_EQ(sorvind::ReceiveDataChunks(&record_, buffer.data(), 16, &sum, nullptr), 212);
}

} // namespace
