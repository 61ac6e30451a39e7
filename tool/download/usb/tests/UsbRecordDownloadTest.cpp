// WinMobile and Nucleus images: records rebased to where the flash holds
// them, the clean start, the 4K-page flag, both record groups.

#include <unistd.h>

#include "LineTap.h"
#include "UsbFixture.h"
#include "sorvind/DownloadSettings.h"
#include "sorvind/usb/UsbDownload.h"
#include "sorvind_result.h"
#include "vrdn/testing/DebugCapture.h"
#include "vrdn/testing/DescriptorCapture.h"

namespace sorvind_test {
namespace {

using vrdn::flashimage::testing::FlashImageBuilder;
using vrdn::flashimage::testing::PatternBytes;

// Adds nothing to UsbTest; each test starts the simulated phone itself with StartPhone before any
// download.
class UsbRecordDownload : public UsbTest {};

// What the flash holds of a WinMobile record: its pages without the 8 extra
// bytes each carries.
Bytes PageData(const std::string &record, size_t pageSize) {
    Bytes data;
    // Steps through the record in strides of pageSize + 8 and keeps the first pageSize bytes of
    // each stride, dropping a tail shorter than a page. For 0x4100 bytes and 512-byte pages the
    // stride is 520, giving 32 pages and 0x4000 bytes of data.
    for (size_t at = 0; at + pageSize <= record.size(); at += pageSize + 8)
        data.insert(data.end(), record.begin() + static_cast<std::ptrdiff_t>(at),
                    record.begin() + static_cast<std::ptrdiff_t>(at + pageSize));
    return data;
}

// One WinMobile geometry. recordLength is a record's size in the file, and spare is what it loses
// in flash at 8 bytes per page (0x4100 with 512-byte pages has 32 pages, so 256). clean is passed
// as the download's last argument, and flags is what the last transfer must carry.
struct WinMobileCase {
    uint32_t recordLength;
    uint32_t spare;
    uint32_t pageSize;
    uint8_t clean;
    uint8_t flags;
};

TEST_F(UsbRecordDownload, WinMobileRecordsLandRebased) {
    // Each geometry runs once without and once with cleaning. Only 4096-byte pages with clean set
    // expect the 0x80 flag on the last transfer.
    const WinMobileCase cases[] = {
        {0x4100, 256, 512, 0, 0x00},   {0x4100, 256, 512, 1, 0x00},   {0x20200, 512, 2048, 0, 0x00},
        {0x20200, 512, 2048, 1, 0x00}, {0x40200, 512, 4096, 0, 0x00}, {0x40200, 512, 4096, 1, 0x80},
    };
    StartPhone();
    // kImageStart goes into the file as the image's start address; kFlash is the address handed to
    // the download, where rebased records begin.
    constexpr uint32_t kImageStart = 0x80000000;
    constexpr uint32_t kFlash = 0x200000;
    for (const WinMobileCase &c : cases) {
        const uint32_t firstOffset = 3 * c.recordLength; // the first record lies three records in
        const std::string file = WinMobileFile(c.recordLength, 3, kImageStart, firstOffset);
        ComPortRecord record = Record("COM5", 0x8B);
        EXPECT_EQ(sorvind::TOOL_USBDownloadImageEx(file.c_str(), &record, kFlash, nullptr, c.clean), 0)
            << c.recordLength;
        ExpectPhoneIdle();
        EXPECT_EQ(phone_->Transfers().back().flags, c.flags);
        for (uint32_t index = 0; index < 3; ++index) {
            const uint32_t offset = firstOffset + index * c.recordLength;
            // Each earlier record has dropped its spare bytes, so the flash address is the file
            // offset less spare times the records before it. For 0x4100 and index 0: offset 0xC300
            // is three records in, 0xC300 - 3 * 256 = 0xC000, and adding 0x200000 gives 0x20C000.
            const uint32_t flash = offset - c.spare * (offset / c.recordLength) + kFlash;
            // Only recordLength - spare bytes are read: the page data with each page's extra bytes
            // removed.
            EXPECT_EQ(phone_->ReadMemory(flash, c.recordLength - c.spare),
                      PageData(PatternBytes(c.recordLength, index), c.pageSize))
                << c.recordLength << " record " << index;
        }
        // A clean request gives exactly one erase, and no clean gives none.
        EXPECT_EQ(phone_->Erases().size(), c.clean ? 1u : 0u);
        // A fresh phone for each case, so Transfers and Erases hold only the next case's traffic.
        phone_ = StartPhone();
    }
}

// 1 MiB divided by 0x4100 is 63: the clean starts 63 spare areas below 3 MiB.
TEST_F(UsbRecordDownload, CleanStartsWhereTheFirstRecordGoes) {
    StartPhone();
    vrdn::testing::DescriptorCapture out(STDOUT_FILENO);
    // Two 0x4100-byte records starting 0x100000 into the file, downloaded to 0x200000 with
    // cleaning on.
    const std::string file = WinMobileFile(0x4100, 2, 0x1000000, 0x100000);
    ComPortRecord record = Record("COM5", 0x8B);
    EXPECT_EQ(sorvind::TOOL_USBDownloadImageEx(file.c_str(), &record, 0x200000, nullptr, 1), 0);
    ASSERT_EQ(phone_->Erases().size(), 1u);
    EXPECT_EQ(phone_->Erases()[0].start, 0x300000u - 63 * 256);
    EXPECT_EQ(phone_->Erases()[0].end, 0x8000000u);
    // The clean reports itself on stdout, which the capture collects.
    EXPECT_NE(out.Text().find("\nStart cleaning the flash, please wait ...  [Done]!\n"), std::string::npos);
}

TEST_F(UsbRecordDownload, OtherRecordLengthsAreRefused) {
    StartPhone();
    vrdn::testing::DescriptorCapture out(STDOUT_FILENO);
    ComPortRecord record = Record("COM5", 0x8B);
    // A 0x4000-byte record matches none of the lengths the first test downloads, so the call
    // returns 1.
    EXPECT_EQ(
        sorvind::TOOL_USBDownloadImageEx(WinMobileFile(0x4000, 2, 0, 0).c_str(), &record, 0, nullptr, 0), 1);
    EXPECT_NE(out.Text().find("\nError, Invalid WinMobile Bin file record size (16384), exit!\n"),
              std::string::npos);
    // The refusal comes before the phone sees a single frame.
    EXPECT_TRUE(phone_->Frames().empty());
}

// Nucleus records go unchanged to their addresses; WinMobile records follow
// after FP_MoreRecords in a second group with flags 0.
TEST_F(UsbRecordDownload, NucleusFilesInOneAndTwoGroups) {
    StartPhone();
    for (const auto kind : {vrdn::flashimage::FileKind::Nucleus, vrdn::flashimage::FileKind::NucleusFfs}) {
        for (uint32_t winMobile : {0u, 2u}) {
            // The phone lives on across all four runs, so only transfers after this count belong
            // to this run.
            const size_t before = phone_->Transfers().size();
            FlashImageBuilder builder(kind);
            // The two words match the records added below: 3 Nucleus records, then winMobile
            // WinMobile ones.
            builder.Words(3, winMobile);
            for (uint32_t index = 0; index < 3; ++index)
                builder.Record(0x10000 + index * 0x1000, 0x1000, 7, PatternBytes(0x1000, index));
            for (uint32_t index = 0; index < winMobile; ++index)
                builder.Record(0x400000 + index * 0x4100, 0x4100, 1, PatternBytes(0x4100, 50 + index));
            ComPortRecord record = Record("COM5", 0x8B);
            EXPECT_EQ(sorvind::TOOL_USBDownloadImageEx(WriteFile("n.bin", builder.Bytes()).c_str(), &record,
                                                       0, nullptr, 0),
                      0);
            ExpectPhoneIdle();
            const auto transfers = phone_->Transfers();
            // One transfer for the Nucleus group, and a second only when WinMobile records follow.
            ASSERT_EQ(transfers.size() - before, winMobile ? 2u : 1u);
            EXPECT_EQ(transfers[before].flags, 1);
            EXPECT_EQ(transfers[before].param1, 3u);
            // param2 counts 0x100C per record, which is 0x1000 of data plus 12 more. The WinMobile
            // group likewise counts 2 * 0x410C.
            EXPECT_EQ(transfers[before].param2, 3u * 0x100C);
            if (winMobile) {
                EXPECT_EQ(transfers[before + 1].flags, 0);
                EXPECT_EQ(transfers[before + 1].param2, 2u * 0x410C);
                // The second WinMobile record, at 0x404100, is stored as its page data: 0x4000
                // bytes of the 0x4100-byte record.
                EXPECT_EQ(phone_->ReadMemory(0x404100, 0x4000), PageData(PatternBytes(0x4100, 51), 512));
            }
            // The third Nucleus record lands unchanged at 0x10000 + 2 * 0x1000.
            EXPECT_EQ(phone_->ReadMemory(0x12000, 0x1000), AsBytes(PatternBytes(0x1000, 2)));
        }
    }
}

// Between the groups: the second group's start is traced once FP_MoreRecords
// has gone out, not before.
TEST_F(UsbRecordDownload, SecondGroupStartIsTracedAfterMoreRecords) {
    StartPhone();
    FlashImageBuilder builder(vrdn::flashimage::FileKind::Nucleus);
    // One Nucleus record and one WinMobile record, so the file has two groups.
    builder.Words(1, 1);
    builder.Record(0x10000, 0x1000, 7, PatternBytes(0x1000, 1));
    builder.Record(0x400000, 0x4100, 1, PatternBytes(0x4100, 2));
    const std::string path = WriteFile("n.bin", builder.Bytes());
    sorvind::SetUpdaterLogging(0, 4);
    vrdn::testing::DebugCapture debug;
    std::string tracedBeforeMoreRecords;
    {
        // Runs on each write to the line. The 8-byte write starting with 0x35 is taken as
        // FP_MoreRecords, and the trace text up to that moment is saved.
        LineTap tap([&](const uint8_t *data, size_t length) {
            if (length == 8 && data[0] == 0x35)
                tracedBeforeMoreRecords = debug.Text();
        });
        ComPortRecord record = Record("COM5", 0x8B);
        EXPECT_EQ(sorvind::TOOL_USBDownloadImageEx(path.c_str(), &record, 0, nullptr, 0), 0);
    }
    ExpectPhoneIdle();
    const std::string start = "Updater: Sending FP_StartReqEx\n";
    const std::string text = debug.Text();
    // The WinMobile record must already be traced when FP_MoreRecords goes out.
    const size_t represent = tracedBeforeMoreRecords.find("Updater: WinMobile record represent!\n");
    ASSERT_NE(represent, std::string::npos) << tracedBeforeMoreRecords;
    // No FP_StartReqEx may follow that trace before FP_MoreRecords.
    EXPECT_EQ(tracedBeforeMoreRecords.find(start, represent), std::string::npos);
    // Searching from the snapshot's length finds only what was traced after FP_MoreRecords.
    EXPECT_NE(text.find(start, tracedBeforeMoreRecords.size()), std::string::npos) << text;
}

// A refused address or length ends a record download with 213, as it ends
// the plain one, instead of being skipped while the phone waits.
TEST_F(UsbRecordDownload, RefusedRecordDownloadsEndWith213) {
    FlashImageBuilder nucleus(vrdn::flashimage::FileKind::Nucleus);
    nucleus.Words(1, 0);
    nucleus.Record(0x10000, 0x1000, 7, PatternBytes(0x1000, 1));
    const std::string files[] = {WinMobileFile(0x4100, 2, 0, 0), WriteFile("n.bin", nucleus.Bytes())};
    StartPhone();
    for (const std::string &file : files) {
        // Each file is run once with each refusal code.
        for (const uint8_t refusal : {uint8_t{0x2B}, uint8_t{0x2C}}) {
            SCOPED_TRACE(file + " " + std::to_string(refusal));
            Settle();
            UsbCodeFaults faults;
            faults.refusal = refusal;
            phone_->SetFaults(faults);
            ComPortRecord record = Record("COM5", 0x8B);
            EXPECT_EQ(sorvind::TOOL_USBDownloadImageEx(file.c_str(), &record, 0, nullptr, 0), 213);
            // The failed download still leaves the port closed.
            EXPECT_FALSE(sorvind::IsComPortOpen(&record));
        }
    }
    // No refused run stored a record in the phone.
    EXPECT_TRUE(phone_->Records().empty());
}

// Transfers of one, then two, then four records: the buffer grows with them.
TEST_F(UsbRecordDownload, GrowingTransfersOfWholeRecords) {
    StartPhone();
    UsbCodeFaults faults;
    // Blocks of one, two and four 0x410C-byte records add up to exactly the file's seven records.
    faults.blocks = {UsbCodeBlock{0x410Cu}, UsbCodeBlock{2 * 0x410Cu}, UsbCodeBlock{4 * 0x410Cu}};
    phone_->SetFaults(faults);
    ComPortRecord record = Record("COM5", 0x8B);
    EXPECT_EQ(
        sorvind::TOOL_USBDownloadImageEx(WinMobileFile(0x4100, 7, 0, 0).c_str(), &record, 0, nullptr, 0), 0);
    ExpectPhoneIdle();
    EXPECT_EQ(phone_->Records().size(), 7u);
}

// More records than the group has left would be read past the group.
TEST_F(UsbRecordDownload, TransferBeyondTheRemainingRecordsIs205) {
    StartPhone();
    UsbCodeFaults faults;
    // A single block of four records, though the file holds only three.
    faults.blocks = {UsbCodeBlock{4 * 0x410Cu}};
    phone_->SetFaults(faults);
    ComPortRecord record = Record("COM5", 0x8B);
    EXPECT_EQ(
        sorvind::TOOL_USBDownloadImageEx(WinMobileFile(0x4100, 3, 0, 0).c_str(), &record, 0, nullptr, 0),
        205);
    EXPECT_TRUE(phone_->Records().empty());
}

// A record whose header claims another length than its group's would be read
// past its slot in the transfer buffer.
TEST_F(UsbRecordDownload, RecordOfAnotherLengthIs205) {
    StartPhone();
    FlashImageBuilder nucleus(vrdn::flashimage::FileKind::Nucleus);
    // Two Nucleus records of 0x1000 and 0x3000 bytes, so the second differs from the first's
    // length.
    nucleus.Words(2, 0);
    nucleus.Record(0x10000, 0x1000, 0, PatternBytes(0x1000, 0));
    nucleus.Record(0x11000, 0x3000, 0, PatternBytes(0x3000, 1));
    // A WinMobile file whose second record is shorter and third longer than
    // the last (the total still makes four whole slots).
    FlashImageBuilder winMobile(vrdn::flashimage::FileKind::WinMobile);
    // 0x4100 + 0x4000 + 0x4200 + 0x4100 = 4 * 0x4100, so the group's total still divides into
    // whole slots.
    winMobile.Words(0, 4 * 0x4100);
    const uint32_t lengths[] = {0x4100, 0x4000, 0x4200, 0x4100};
    for (uint32_t index = 0; index < 4; ++index)
        winMobile.Record(index * 0x4100, lengths[index], index + 1, PatternBytes(lengths[index], index));
    winMobile.EndRecord(0);
    for (const std::string &file : {nucleus.Bytes(), winMobile.Bytes()}) {
        Settle();
        ComPortRecord record = Record("COM5", 0x8B);
        std::string text;
        int result = 0;
        {
            // The capture ends with this scope, before its text is checked.
            vrdn::testing::DescriptorCapture out(STDOUT_FILENO);
            result =
                sorvind::TOOL_USBDownloadImageEx(WriteFile("r.bin", file).c_str(), &record, 0, nullptr, 0);
            text = out.Text();
        }
        EXPECT_EQ(result, 205);
        EXPECT_NE(text.find("\nError, Failed to read the record data\n"), std::string::npos);
    }
    // Neither file stored a record in the phone.
    EXPECT_TRUE(phone_->Records().empty());
}

} // namespace
} // namespace sorvind_test
