// The image header reader and the record walkers on files in memory.

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "flashimage/testing/FlashImageBuilder.h"
#include "sorvind/usb/ImageHeader.h"
#include "sorvind/usb/RecordReaders.h"

namespace {

using vrdn::flashimage::FileKind;
using vrdn::flashimage::testing::FlashImageBuilder;

// Wraps a string in a FILE through fmemopen, so the readers get a real stream over bytes held in
// memory. The object keeps the string because the stream reads from that storage for as long as it
// is open.
class MemoryFile {
public:
    explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {
        // bytes_ is used here, not the parameter, because the parameter has been moved from. "rb"
        // makes the stream read-only over the string's own buffer.
        file_ = fmemopen(bytes_.data(), bytes_.size(), "rb");
    }
    ~MemoryFile() { std::fclose(file_); }
    FILE *Get() const { return file_; }

private:
    std::string bytes_;
    FILE *file_;
};

struct HeaderCase {
    std::string bytes;
    int type;
    uint32_t word1;
    uint32_t word2;
};

// Signatures B000FF, B100FF and B200FF give types 0, 1 and 4 with the two words after them.
// Anything else counts as plain (2), with word1 0 and word2 the file's length: 7 + 8 = 15, or 3
// for "abc". Words cut short give 8 with both words 0.
TEST(ImageHeaderReader, TypesAndWords) {
    const std::string words = std::string("\x10\x00\x00\x80\x20\x00\x00\x00", 8);
    const HeaderCase cases[] = {
        {"B000FF\n" + words, 0, 0x80000010, 0x20},
        {"B100FF\n" + words, 1, 0x80000010, 0x20},
        {"B200FF\n" + words, 4, 0x80000010, 0x20},
        {"b000FF\n" + words, 2, 0, 15}, // case counts
        {"B000FF\r" + words, 2, 0, 15}, // the line feed is part of it
        {"abc", 2, 0, 3},               // a file shorter than a signature is plain
        {"B000FF\n\x01\x02", 8, 0, 0},  // words cut short
    };
    for (const HeaderCase &c : cases) {
        MemoryFile file(c.bytes);
        // Both words start at 7, so each case shows that every outcome overwrites them, the
        // failures included.
        uint32_t word1 = 7;
        uint32_t word2 = 7;
        EXPECT_EQ(sorvind::imgReadImageHeader(file.Get(), &word1, &word2), c.type) << c.bytes;
        EXPECT_EQ(word1, c.word1) << c.bytes;
        EXPECT_EQ(word2, c.word2) << c.bytes;
    }
    uint32_t word = 0;
    // A null file is treated like a cut-short header. The same variable can take both words.
    EXPECT_EQ(sorvind::imgReadImageHeader(nullptr, &word, &word), 8);
}

// Once a file is found to be plain, the reader leaves it at byte 0, so a plain download sends the
// file whole.
TEST(ImageHeaderReader, PlainFileIsRewound) {
    MemoryFile file("0123456789");
    uint32_t word1 = 0;
    uint32_t word2 = 0;
    EXPECT_EQ(sorvind::imgReadImageHeader(file.Get(), &word1, &word2), 2);
    EXPECT_EQ(std::fgetc(file.Get()), '0');
}

TEST(RecordWalk, CountsRecordsUpToTheEndRecord) {
    FlashImageBuilder builder(FileKind::WinMobile);
    // Three records, then the end record, then a record the walk must never reach.
    builder.Record(0x1000, 0x40, 1, "", 0x40)
        .Record(0x1040, 0x40, 2, "", 0x40)
        .Record(0x1080, 0x20, 3, "", 0x20);
    builder.EndRecord(0).Record(0x9999, 0x10, 4, "", 0x10);
    MemoryFile file(builder.Bytes());
    // The walk starts at the file's position: past the 7-byte signature line and the two 4-byte
    // words, 7 + 8 = 15.
    std::fseek(file.Get(), 15, SEEK_SET);
    sorvind::RecordInfo info;
    ASSERT_TRUE(sorvind::GetRecordInfoEx(file.Get(), &info));
    EXPECT_EQ(info.count, 3u);
    // 12 bytes of header per record, so three records add 36.
    EXPECT_EQ(info.totalSize, 0x40u + 0x40 + 0x20 + 36);
    // recordLength is the last record's data length. endAddress is the last record's start
    // address, not where its data ends.
    EXPECT_EQ(info.recordLength, 0x20u);
    EXPECT_EQ(info.startAddress, 0x1000u);
    EXPECT_EQ(info.endAddress, 0x1080u);
}

struct RebaseCase {
    uint32_t address;
    uint32_t imageStart;
    uint32_t spare;
    uint32_t length;
    uint32_t flash;
    uint32_t expected;
};

TEST(RecordWalk, RebasedAddresses) {
    // First case: the offset 0x100000 covers 0x100000 / 0x4100 = 63 whole pages. That gives
    // 0x200000 + 0x100000 - 63 * 256. An address below the image start wraps to 0xFFFFFF00 before
    // the same sum.
    const RebaseCase cases[] = {
        {0x100000, 0, 256, 0x4100, 0x200000, 0x300000 - 63 * 256},
        {0x80000000, 0x80000000, 512, 0x20200, 0x1000, 0x1000},
        {0x80020200, 0x80000000, 512, 0x20200, 0, 0x20000},
        {0, 0x100, 256, 0x4100, 0, 0xFFFFFF00u - 256 * (0xFFFFFF00u / 0x4100)}, // below the start: unsigned
    };
    for (const RebaseCase &c : cases)
        EXPECT_EQ(sorvind::RebasedAddress(c.address, c.imageStart, c.spare, c.length, c.flash), c.expected)
            << std::hex << c.address;
}

TEST(RecordWalk, ReadersNeverPassTheBuffer) {
    FlashImageBuilder builder(FileKind::Nucleus);
    builder.Record(0x1000, 0x20, 0, "", 0x20).Record(0x1020, 0x20, 0, "", 0x20);
    // Two Nucleus records of 0x20 data bytes, each 0x2C with its header. Dropping the first 15
    // bytes leaves the file at the first record.
    MemoryFile file(builder.Bytes().substr(15));
    uint8_t buffer[2 * 0x2C] = {};
    // A buffer one byte short is refused without reading, since the next call still finds both
    // records from the start. Three WinMobile records of 0x20 + 12 bytes need 0x84, more than the
    // buffer's 0x58.
    EXPECT_FALSE(sorvind::_GetNUBinRecordData(file.Get(), buffer, sizeof buffer - 1, 2, 0x2C));
    EXPECT_TRUE(sorvind::_GetNUBinRecordData(file.Get(), buffer, sizeof buffer, 2, 0x2C));
    EXPECT_FALSE(sorvind::ReadWinMobileRecords(file.Get(), buffer, sizeof buffer, 3, 0, 0, 0, 0x20));
}

} // namespace
