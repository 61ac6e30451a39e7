/*
 * Checks that the flash loader frame reader decodes 4-byte commands and tagged messages, both in
 * one piece and byte by byte. It also checks that the reader consumes exactly one frame, refuses
 * malformed or unknown frames with a matching error text, and follows the id table it is given.
 * Which flags and parameter counts an id may carry comes from the table, so one id such as 0xF4
 * decodes as an image start with three parameters or a record start with two.
 */
#include <gtest/gtest.h>

#include "HostBytes.h"
#include "phonesim/FlashLoaderFrameReader.h"

namespace vrdn::phonesim {
namespace {

using test::Message;

// One valid frame: its wire bytes and the command flag, id, flags and parameter count the reader
// must report.
struct FrameCase {
    const char *name;
    std::vector<uint8_t> bytes;
    bool command;
    uint16_t id;
    uint8_t flags;
    size_t params;
};

// Lets gtest print a case by its name instead of its bytes.
inline void PrintTo(const FrameCase &c, std::ostream *os) { *os << c.name; }

class FrameReaderCases : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameReaderCases, DecodesWholeAndBytewise) {
    const FrameCase &c = GetParam();
    for (bool bytewise : {false, true}) {
        FlashLoaderFrameReader reader(FlashLoaderIdTable::FlashLoader());
        size_t used = 0;
        if (bytewise) {
            // Fed one byte at a time, the returned counts must add up to the frame length.
            for (size_t at = 0; at < c.bytes.size(); ++at)
                used += reader.Take(&c.bytes[at], 1);
        } else {
            // A trailing byte belongs to the next frame and is left alone.
            std::vector<uint8_t> more = c.bytes;
            more.push_back(0xEE);
            used = reader.Take(more.data(), more.size());
        }
        ASSERT_EQ(reader.State(), FlashLoaderFrameReader::Status::Frame) << reader.Error();
        EXPECT_EQ(used, c.bytes.size());
        EXPECT_EQ(reader.Frame().command, c.command);
        EXPECT_EQ(reader.Frame().id, c.id);
        EXPECT_EQ(reader.Frame().flags, c.flags);
        EXPECT_EQ(reader.Frame().params.size(), c.params);
    }
}

// Tags 0 and 0x7FFF are both accepted; the errors below show that 0x8000 is refused.
INSTANTIATE_TEST_SUITE_P(
    Frames, FrameReaderCases,
    ::testing::Values(FrameCase{"AutoClose", {0x4A, 0, 0, 0}, true, 0x4A, 0, 0},
                      FrameCase{"RpmbKey", {0x4B, 0, 0, 0}, true, 0x4B, 0, 0},
                      FrameCase{"ImageStart", Message(0xF4, 2, {1, 2, 0}), false, 0xF4, 2, 3},
                      FrameCase{"SectorStart", Message(0xBBF4, 8, {1, 2, 0}), false, 0xBBF4, 8, 3},
                      FrameCase{"RecordStart", Message(0xF4, 1, {3, 0x324}), false, 0xF4, 1, 2},
                      FrameCase{"MoreRecords", Message(0xF4, 0, {1, 0x2C}), false, 0xF4, 0, 2},
                      FrameCase{"Clean", Message(0xBB3A, 0, {1, 2}), false, 0xBB3A, 0, 2},
                      FrameCase{"Upload", Message(0x5B, 0, {1, 2, 0}), false, 0x5B, 0, 3},
                      FrameCase{"Reset", Message(0xF9, 0, {0, 0}), false, 0xF9, 0, 2},
                      FrameCase{"Devinfo", Message(0x49, 3, {4096, 0}), false, 0x49, 3, 2},
                      FrameCase{"AckWithZeroTag", Message(0xF0, 0, {}, 0), false, 0xF0, 0, 0},
                      FrameCase{"MoreRecordsAck", Message(0x35, 0, {}, 0x7FFF), false, 0x35, 0, 0}),
    [](const auto &info) { return info.param.name; });

// One malformed frame and a piece of the error text the reader must produce.
struct BadFrame {
    const char *name;
    std::vector<uint8_t> bytes;
    const char *error;
};

inline void PrintTo(const BadFrame &c, std::ostream *os) { *os << c.name; }

class FrameReaderErrors : public ::testing::TestWithParam<BadFrame> {};

TEST_P(FrameReaderErrors, Refuses) {
    FlashLoaderFrameReader reader(FlashLoaderIdTable::FlashLoader());
    // Only the reader's state and error text are checked here, not how many bytes it consumed.
    reader.Take(GetParam().bytes.data(), GetParam().bytes.size());
    ASSERT_EQ(reader.State(), FlashLoaderFrameReader::Status::Error);
    EXPECT_NE(reader.Error().find(GetParam().error), std::string::npos) << reader.Error();
}

// Returns a copy of the bytes with one byte replaced; byte 6 of a message is a spare byte that
// must be zero.
std::vector<uint8_t> WithByte(std::vector<uint8_t> bytes, size_t at, uint8_t value) {
    bytes[at] = value;
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FrameReaderErrors,
    ::testing::Values(
        BadFrame{"CommandTail", {0x4A, 0, 1, 0}, "not zeros"},
        BadFrame{"SpareBytes", WithByte(Message(0xF0, 0, {}), 6, 1), "not zeros"},
        BadFrame{"TagTooLarge", Message(0xF0, 0, {}, 0x8000), "tag"},
        BadFrame{"UnknownId", Message(0x77, 0, {}), "unknown message 0x0077"},
        BadFrame{"ImageKindNotInTable", Message(0xF4, 5, {1, 2, 0}), "unknown message 0x00F4 with flags 5"},
        BadFrame{"SectorFormRecords", Message(0xBBF4, 1, {1, 2}), "unknown message 0xBBF4 with flags 1"},
        BadFrame{"DeviceDataWithoutFlags", Message(0x41, 0, {15, 0}), "unknown message 0x0041 with flags 0"},
        BadFrame{"AckWithFlags", Message(0xF1, 3, {}), "unknown message 0x00F1 with flags 3"}),
    [](const auto &info) { return info.param.name; });

// A table holding only id 0x77 decodes that id with any flags, but refuses the flash loader's own
// 0xF0. Reset clears the finished frame so that the reader takes a new one.
TEST(FrameReaderTable, TakesIdsOfAnotherProtocol) {
    FlashLoaderIdTable table;
    table.AddMessage(0x77, FlashLoaderIdTable::kAnyFlags, 1);
    FlashLoaderFrameReader reader(table);
    const std::vector<uint8_t> bytes = Message(0x77, 9, {5});
    reader.Take(bytes.data(), bytes.size());
    ASSERT_EQ(reader.State(), FlashLoaderFrameReader::Status::Frame);
    EXPECT_EQ(reader.Frame().params, std::vector<uint32_t>{5});

    reader.Reset();
    const std::vector<uint8_t> own = Message(0xF0, 0, {});
    reader.Take(own.data(), own.size());
    EXPECT_EQ(reader.State(), FlashLoaderFrameReader::Status::Error);
}

} // namespace
} // namespace vrdn::phonesim
