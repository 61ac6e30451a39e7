/*
 * Drives a SparseImageReader over in-memory images built with SparseImageWriter and checks the
 * runs it yields, the reads it asks for and the status it ends with. The fixture gives the reader
 * a read callback that logs each offset and size before serving the read from the stored file, so
 * tests can prove that only headers are fetched. Start comes before Next walks the chunks. The
 * tests check that the end, and each failure tried after it, comes back again on later calls.
 */
#include "vrdn/formats/SparseImageReader.h"

#include <gtest/gtest.h>

#include "Bytes.h"
#include "vrdn/formats/testing/SparseImageWriter.h"

namespace vrdn::formats {
namespace {

using testing::SparseImageWriter;
using Status = SparseImageReader::Status;

// Runs the reader over `file`, recording every read it asks for.
class SparseReaderFixture : public ::testing::Test {
protected:
    // Every reader built here reads file_ through this lambda, and each call replaces file_. A
    // reader must therefore be finished before the next Reader call, and reads_ keeps growing
    // across readers.
    SparseImageReader Reader(const std::string &file) {
        file_ = file;
        return SparseImageReader([this](std::uint64_t offset, std::span<std::uint8_t> out) {
            reads_.emplace_back(offset, out.size());
            return ReadFromMemory(View(file_))(offset, out);
        });
    }

    // Next is called until it stops returning Ok, and the stopping status is checked against end.
    // A walk that breaks early fails the test even though the runs gathered so far are still
    // returned.
    std::vector<SparseRun> AllRuns(SparseImageReader &reader, Status end = Status::End) {
        std::vector<SparseRun> runs;
        SparseRun run;
        Status status;
        while ((status = reader.Next(run)) == Status::Ok) {
            runs.push_back(run);
        }
        EXPECT_EQ(status, end);
        return runs;
    }

    std::string file_;
    std::vector<std::pair<std::uint64_t, std::size_t>> reads_;
};

TEST_F(SparseReaderFixture, YieldsOneRunPerChunkAndReadsOnlyHeaders) {
    const std::string image = SparseImageWriter(512)
                                  .Raw(std::string(1024, 'a'))
                                  .DontCare(3)
                                  .Fill(1, 0xAABBCCDD)
                                  .Crc32(0x01020304)
                                  .Raw(std::string(512, 'b'))
                                  .Bytes();
    SparseImageReader reader = Reader(image);
    ASSERT_EQ(reader.Start(), Status::Ok);
    EXPECT_EQ(reader.Header().blockSize, 512u);
    EXPECT_EQ(reader.Header().totalChunks, 5u);
    // Each run lists type, expanded offset, expanded length, file offset of the data and block
    // count. The first data sits at 40, after the 28-byte header and a 12-byte chunk header. The
    // DONT_CARE header then starts at 40 + 1024 = 1064, and the FILL value's 4 bytes put the CRC
    // header at 1092.
    const std::vector<SparseRun> expected = {
        {SparseChunkType::Raw, 0, 1024, 40, 2},      {SparseChunkType::DontCare, 1024, 1536, 1076, 3},
        {SparseChunkType::Fill, 2560, 512, 1088, 1}, {SparseChunkType::Crc32, 3072, 0, 1104, 0},
        {SparseChunkType::Raw, 3072, 512, 1120, 1},
    };
    EXPECT_EQ(AllRuns(reader), expected);
    EXPECT_EQ(reader.ChunksRead(), 5u);
    // One 28-byte header read, then 12 bytes for each chunk header, and no read of any chunk's
    // data.
    const std::vector<std::pair<std::uint64_t, std::size_t>> reads = {{0, 28},    {28, 12},   {1064, 12},
                                                                      {1076, 12}, {1092, 12}, {1108, 12}};
    EXPECT_EQ(reads_, reads);
    // At the end it stays at the end, without reading.
    SparseRun run;
    EXPECT_EQ(reader.Next(run), Status::End);
    EXPECT_EQ(reads_.size(), 6u);
}

TEST_F(SparseReaderFixture, AnEmptyImageEndsAtOnce) {
    SparseImageReader reader = Reader(SparseImageWriter().Bytes());
    ASSERT_EQ(reader.Start(), Status::Ok);
    EXPECT_TRUE(AllRuns(reader).empty());
}

TEST_F(SparseReaderFixture, StopsAtTheAnnouncedChunkCount) {
    SparseImageReader reader =
        Reader(SparseImageWriter(512).DontCare(1).DontCare(2).AnnouncedChunks(1).Bytes());
    ASSERT_EQ(reader.Start(), Status::Ok);
    // The header's count of 1 wins over the two chunks actually in the file.
    EXPECT_EQ(AllRuns(reader).size(), 1u);
}

TEST_F(SparseReaderFixture, HeaderFailures) {
    const std::string good = SparseImageWriter().Raw(std::string(4096, 'x')).Bytes();
    // 27 bytes is one short of the 28-byte header.
    SparseImageReader cut = Reader(good.substr(0, 27));
    EXPECT_EQ(cut.Start(), Status::HeaderReadFailed);
    SparseRun run;
    EXPECT_EQ(cut.Next(run), Status::HeaderReadFailed);

    SparseImageReader major = Reader(SparseImageWriter().Version(2).Raw(std::string(4096, 'x')).Bytes());
    EXPECT_EQ(major.Start(), Status::BadHeader);
    EXPECT_EQ(major.HeaderCheck(), SparseHeaderCheck::BadMajorVersion);
    EXPECT_EQ(major.Next(run), Status::BadHeader);

    SparseImageReader sizes = Reader(SparseImageWriter().HeaderSizes(28, 16).Bytes());
    EXPECT_EQ(sizes.Start(), Status::BadHeader);
    EXPECT_EQ(sizes.HeaderCheck(), SparseHeaderCheck::BadChunkHeaderSize);
}

TEST_F(SparseReaderFixture, ACutChunkHeaderEndsTheWalk) {
    const std::string image = SparseImageWriter(512).DontCare(1).DontCare(1).Bytes();
    // The second DONT_CARE has no data, so cutting 5 bytes leaves 7 of its 12 header bytes: the
    // first run comes out, then the walk fails.
    SparseImageReader reader = Reader(image.substr(0, image.size() - 5));
    ASSERT_EQ(reader.Start(), Status::Ok);
    EXPECT_EQ(AllRuns(reader, Status::ChunkHeaderReadFailed).size(), 1u);
    SparseRun run;
    EXPECT_EQ(reader.Next(run), Status::ChunkHeaderReadFailed);
}

TEST_F(SparseReaderFixture, AnUnknownChunkTypeIsKeptForTheCaller) {
    SparseImageReader reader =
        Reader(SparseImageWriter(512).Raw(std::string(512, 'r')).Chunk(0xCAC5, 1, "").Bytes());
    ASSERT_EQ(reader.Start(), Status::Ok);
    // ChunksRead counts only the RAW chunk, while Chunk() still holds the unknown header for the
    // caller to inspect.
    EXPECT_EQ(AllRuns(reader, Status::UnknownChunkType).size(), 1u);
    EXPECT_EQ(reader.Chunk().type, 0xCAC5u);
    EXPECT_EQ(reader.ChunksRead(), 1u);
}

TEST_F(SparseReaderFixture, RunsBeyondThirtyTwoBits) {
    // A RAW chunk of 0x100001 blocks whose data are not in the file: the
    // reader does not look, the caller decides.
    SparseImageReader reader = Reader(SparseImageWriter().Chunk(0xCAC1, 0x100001, "").DontCare(1).Bytes());
    ASSERT_EQ(reader.Start(), Status::Ok);
    SparseRun run;
    ASSERT_EQ(reader.Next(run), Status::Ok);
    // 0x100001 blocks times 4096, the writer's default block size, gives 0x100001000, which needs
    // more than 32 bits.
    EXPECT_EQ(run.length, 0x100001000ull);
    // The next chunk header is looked for behind the data the chunk claims.
    EXPECT_EQ(reader.Next(run), Status::ChunkHeaderReadFailed);
    EXPECT_EQ(reads_.back().first, 40 + 0x100001000ull);
}

} // namespace
} // namespace vrdn::formats
