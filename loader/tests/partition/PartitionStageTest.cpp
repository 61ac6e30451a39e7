// The partition-stage operations against the simulated flash loader.

#include "StageFixture.h"

namespace kestrant_test {
namespace {

using vrdn::phonesim::DeviceRecord;

// The nvdata range of the letter cases, the same values given as "0x100000" and "0x2000" in their
// profiles.
constexpr uint64_t kNvAddress = 0x100000;
constexpr size_t kNvSize = 0x2000;

// Blank: nothing written, so the range reads as 0xFF; Data: filled with Bytes(kNvSize, 11) before
// the job runs.
enum class Memory { Blank, Data };
// What the range holds at the end: the backup file, nvdata.img, or the data it held before.
enum class Outcome { Backup, Image, Untouched };

// One ops string, its memory state, the ops the job's descriptor must hold after the backup, the
// final content, and whether a restore transfer reached kNvAddress.
struct LetterCase {
    const char *what;
    const char *ops;
    Memory memory;
    const char *opsAfterBackup;
    Outcome outcome;
    bool restored;
};

class LetterTest : public StageTest, public ::testing::WithParamInterface<LetterCase> {};

// Backup, erase, restore and image steps of one partition, run in the
// station's order.
TEST_P(LetterTest, BackupEraseRestoreAndWrite) {
    // Every case runs backup, erase, restore and the image walk in that order, the station's
    // order, and then compares the range with the expected source.
    const LetterCase &c = GetParam();
    const std::string data = Bytes(kNvSize, 11);
    const std::string image = Bytes(kNvSize, 22);
    Image("nvdata.img", image);
    if (c.memory == Memory::Data) {
        WriteMemory(kNvAddress, data);
    }
    FlashDevice &job = Job({MakePartition("nvdata", c.ops, "nvdata.img", "0x100000", "0x2000")});

    ASSERT_TRUE(job.UploadReserveParameters(loader_));
    EXPECT_STREQ(JobPartition(0).ops, c.opsAfterBackup);
    EXPECT_STREQ(imageInfo_.Parser().partitions[0].ops, c.ops) << "the station's copy is not touched";
    const std::string backup = BackupFolder() + "/nvdata";
    EXPECT_STREQ(JobPartition(0).backupPath, backup.c_str());
    // The backup always gets written: the phone's data, or 0xFF bytes when the range is blank.
    EXPECT_EQ(Read(backup), c.memory == Memory::Data ? data : std::string(kNvSize, '\xFF'));

    EXPECT_EQ(job.CleanPartition(loader_), 0);
    EXPECT_TRUE(job.RestoreReserveParameters(loader_));
    EXPECT_EQ(job.ProcessXMLScriptFileEx(loader_), 0);
    Settle();

    // BdBlank, for example: the blank backup turns "bd" into "wd", so the image ends up in memory;
    // in DWithData "d" stays "d" and the old data stays.
    const std::string expected = c.outcome == Outcome::Backup  ? Read(backup)
                                 : c.outcome == Outcome::Image ? image
                                                               : data;
    EXPECT_EQ(Memory(kNvAddress, kNvSize), expected);
    bool restored = false;
    // A transfer with flags 3 at the range's start is taken as the restore of the backup.
    for (const auto &transfer : phone_->Transfers()) {
        restored = restored || (transfer.flags == 3 && transfer.address == kNvAddress);
    }
    EXPECT_EQ(restored, c.restored);
    // No sink events means no step reported an error.
    EXPECT_TRUE(sink_.Events().empty());
    ExpectClean();
}

// Only blank ranges add a 'w': "bd" becomes "wd" and "d" becomes "dw"; ranges with data keep their
// ops, and "b" stays "b" even when blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, LetterTest,
    ::testing::Values(LetterCase{"BdWithData", "bd", Memory::Data, "bd", Outcome::Backup, true},
                      LetterCase{"BdBlank", "bd", Memory::Blank, "wd", Outcome::Image, false},
                      LetterCase{"DBlank", "d", Memory::Blank, "dw", Outcome::Image, false},
                      LetterCase{"DWithData", "d", Memory::Data, "d", Outcome::Untouched, false},
                      LetterCase{"BBlank", "b", Memory::Blank, "b", Outcome::Backup, true}),
    [](const auto &info) { return std::string(info.param.what); });

// protinfo was never written, so its capture is logged as empty and the default is used, while
// nvdata gets a normal capture line.
TEST_F(StageTest, BackupLogLines) {
    WriteMemory(kNvAddress, Bytes(kNvSize, 1));
    FlashDevice &job = Job({MakePartition("nvdata", "bd", "nvdata.img", "0x100000", "0x2000"),
                            MakePartition("protinfo", "bd", "protinfo.img", "0x200000", "0x1000")});
    ASSERT_TRUE(job.UploadReserveParameters(loader_));
    const std::string folder = BackupFolder();
    EXPECT_TRUE(Logged("UploadReserveParameters: partition:nvdata add:0x100000 size:0x2000"));
    EXPECT_TRUE(Logged("UploadReserveParameters: CaptureImage " + folder + "/nvdata successful"));
    EXPECT_TRUE(Logged("UploadReserveParameters: CaptureImage empty " + folder + "/protinfo, use default"));
    EXPECT_TRUE(job.RestoreReserveParameters(loader_));
    EXPECT_TRUE(Logged("RestoreReserveParameters: Success to restore " + folder + "/nvdata."));
    Settle();
    ExpectClean();
}

// Each operation returns success on an empty list and nothing is sent, but the upload still makes
// the backup folder and the walks still log their headings.
TEST_F(StageTest, AnEmptyProfileSendsNothingButMakesTheFolder) {
    FlashDevice &job = Job({});
    EXPECT_EQ(job.ProcessXMLScriptFilePre(loader_), 0);
    EXPECT_TRUE(job.UploadReserveParameters(loader_));
    EXPECT_TRUE(std::filesystem::is_directory(BackupFolder()));
    EXPECT_EQ(job.CleanPartition(loader_), 0);
    EXPECT_TRUE(job.RestoreReserveParameters(loader_));
    EXPECT_EQ(job.ProcessXMLScriptCommand(loader_), 0);
    EXPECT_EQ(job.ProcessXMLScriptFileEx(loader_), 0);
    EXPECT_EQ(job.ProcessXMLScriptRpmbFileEx(loader_), 0);
    EXPECT_EQ(job.ProcessXMLScriptFilePost(loader_), 0);
    EXPECT_EQ(job.ProcessXMLScriptFile(loader_, "anything"), 0);
    EXPECT_TRUE(phone_->Frames().empty());
    EXPECT_TRUE(Logged("Process Command ..."));
    EXPECT_TRUE(Logged("Process eMMC image ..."));
    EXPECT_TRUE(Logged("Process RPMB image ..."));
}

// Each 'r' in "rrr" reads the range again into a file of its own, three files with the same bytes;
// the descriptor keeps the last file's name.
TEST_F(StageTest, EveryReadBackGetsAFileOfItsOwn) {
    const std::string data = Bytes(0x1000, 5);
    WriteMemory(0x200000, data);
    FlashDevice &job = Job({MakePartition("logs", "rrr", "x", "0x200000", "0x1000")});
    EXPECT_EQ(job.ProcessXMLScriptFileEx(loader_), 0);
    Settle();
    const std::vector<std::string> files = ReadBackFiles("logs");
    ASSERT_EQ(files.size(), 3u);
    for (const std::string &file : files) {
        EXPECT_EQ(Read(ImagePath(file)), data) << file << ": one image per file";
    }
    EXPECT_EQ(LogLinesWith(Line("ReadPartion: <logs> at 0x200000 finished.")), 3u);
    EXPECT_EQ(std::string(JobPartition(0).backupPath), files.back()) << "the last name is in the descriptor";
    ExpectClean();
}

// An empty read-back is logged and the walk goes on to boot; the walk's result is only affected
// when the empty read is the last step.
TEST_F(StageTest, AnEmptyReadBackIsLoggedAndTheStageGoesOn) {
    Image("boot.img", Bytes(0x800, 3));
    FlashDevice &job = Job({MakePartition("logs", "r", "x", "0x300000", "0x800"),
                            MakePartition("boot", "w", "boot.img", "0x400000", "0x800")});
    EXPECT_EQ(job.ProcessXMLScriptFileEx(loader_), 0);
    EXPECT_TRUE(Logged("ReadPartion: <logs> at 0x300000 empty read."));
    EXPECT_TRUE(Logged("ReadPartion: <logs> at 0x300000 finished."));
    EXPECT_TRUE(Logged("Partion: <boot> path is \"boot.img\" "));
    EXPECT_TRUE(Logged("Partion: <boot> at 0x400000 finished."));
    Settle();
    EXPECT_EQ(Memory(0x400000, 0x800), Bytes(0x800, 3));

    // An empty read as the last step is the operation's result.
    FlashDevice &again = Job({MakePartition("logs", "r", "x", "0x300000", "0x800")});
    // With logs as the only entry, the empty read becomes the walk's result, 9552.
    EXPECT_EQ(again.ProcessXMLScriptFileEx(loader_), 9552);
    ExpectClean();
}

// "OEM" is taken as a command whatever its case, while "oem2" stays an ordinary partition; over
// this protocol the command is logged as finished but not sent.
TEST_F(StageTest, CommandsAndTheNameOem) {
    Image("oem2.img", Bytes(0x400, 7));
    FlashDevice &job = Job({MakePartition("OEM", "w", "wipe", "0x0"),
                            MakePartition("oem2", "w", "oem2.img", "0x500000", "0x400")});
    EXPECT_EQ(job.CleanPartition(loader_), 0);
    EXPECT_EQ(job.ProcessXMLScriptCommand(loader_), 0);
    EXPECT_TRUE(Logged("Command: <OEM wipe>  finished."));
    EXPECT_EQ(LogLinesWith("Warning: USBDirCmd() Don't supported by loader."), 1u)
        << "not sent over this protocol";
    EXPECT_EQ(job.ProcessXMLScriptFileEx(loader_), 0);
    Settle();
    // Only oem2 was erased (zeros) and written; the command entry is no partition.
    ASSERT_EQ(phone_->Transfers().size(), 2u);
    for (const auto &transfer : phone_->Transfers()) {
        EXPECT_EQ(transfer.address, 0x500000u);
    }
    EXPECT_EQ(Memory(0x500000, 0x400), Bytes(0x400, 7));
    EXPECT_EQ(LogLinesWith("oem2 wipe"), 0u);
    ExpectClean();
}

TEST_F(StageTest, ACommandTooLongForItsBufferIsNotSent) {
    // "oem", a blank and 96 characters: 100, one more than the buffer holds.
    FlashDevice &job = Job({MakePartition("oem", "", std::string(96, 'c'))});
    // The command fails with 4 and its text never reaches the loader.
    EXPECT_EQ(job.ProcessXMLScriptCommand(loader_), 4);
    EXPECT_TRUE(Logged("Command: <oem " + std::string(96, 'c') + ">  failed."));
    EXPECT_EQ(LogLinesWith("USBDirCmd"), 0u) << "not handed to the loader";

    // 95 characters make 99 in all, which the buffer holds.
    FlashDevice &fits = Job({MakePartition("oem", "", std::string(95, 'c'))});
    EXPECT_EQ(fits.ProcessXMLScriptCommand(loader_), 0);
    EXPECT_TRUE(Logged("Command: <oem " + std::string(95, 'c') + ">  finished."));
}

// Unknown rpmb names are skipped, the read of "wr" on rpmb_key is skipped, and an empty file name
// produces no log line; the two IMEI entries both write the IMEI record, and the file one comes
// last.
TEST_F(StageTest, RpmbEntriesByTheirNames) {
    Image("ck.bin", Bytes(2400, 8));
    Image("imei2.bin", "490154203237518356938035643809");
    const std::string imei = "490154203237518";
    FlashDevice &job =
        Job({MakePartition("rpmb_key", "wr", "key"), MakePartition("rpmb_imei", "w", "\"" + imei),
             MakePartition("rpmb_foo", "w", "foo.bin"), MakePartition("rpmb_ckdata", "w", "ck.bin"),
             MakePartition("rpmb_imei2", "w", "imei2.bin"), MakePartition("rpmb_empty", "w", "")});
    EXPECT_EQ(job.ProcessXMLScriptRpmbFileEx(loader_), 0);
    Settle();
    EXPECT_EQ(phone_->RpmbKeyRequests(), 1u);
    EXPECT_EQ(DeviceData(DeviceRecord::Ckdata), Bytes(2400, 8)) << "file form";
    EXPECT_EQ(DeviceData(DeviceRecord::Imei), "490154203237518356938035643809")
        << "the 30-byte file after the quoted value: two IMEIs";
    EXPECT_TRUE(Logged("Partion: <rpmb_foo> at rpmb skipped."));
    EXPECT_TRUE(Logged("Partion: Read <rpmb_key> at rpmb skipped."));
    EXPECT_TRUE(Logged("Partion: <rpmb_imei> path is <value, 15 bytes> "));
    EXPECT_TRUE(Logged("Partion: <rpmb_ckdata> path is ck.bin "));
    EXPECT_TRUE(Logged("Partion: <rpmb_imei> at rpmb finished."));
    EXPECT_EQ(LogLinesWith(imei), 0u) << "no IMEI in the log";
    EXPECT_EQ(LogLinesWith("rpmb_empty"), 0u);
    ExpectClean();
}

TEST_F(StageTest, AShortQuotedValueIsSentWithZerosBehindIt) {
    // The oem key record is 16 bytes: "KEY" and 13 zero bytes.
    FlashDevice &job = Job({MakePartition("rpmb_oemkey", "w", "\"KEY")});
    EXPECT_EQ(job.ProcessXMLScriptRpmbFileEx(loader_), 0);
    Settle();
    EXPECT_EQ(DeviceData(DeviceRecord::KeyBox), std::string("KEY") + std::string(13, '\0'));
    ExpectClean();
}

// The record is longer than any value: what follows the value in memory
// (here the backup path the read-back just wrote) never reaches the phone.
TEST_F(StageTest, AQuotedCkdataValueIsPaddedWithZerosNotWithWhatFollowsIt) {
    // The ckdata record is 2400 bytes, so "CK" is followed by 2398 zero bytes.
    phone_->SetDeviceData(DeviceRecord::Ckdata, AsVector(Bytes(2400, 1)));
    FlashDevice &job = Job({MakePartition("rpmb_ckdata", "rw", "\"CK")});
    EXPECT_EQ(job.ProcessXMLScriptRpmbFileEx(loader_), 0);
    Settle();
    // A non-empty backup path shows the read of "rw" ran before the write.
    ASSERT_NE(JobPartition(0).backupPath[0], '\0');
    EXPECT_EQ(DeviceData(DeviceRecord::Ckdata), "CK" + std::string(2398, '\0'));
    ExpectClean();
}

TEST_F(StageTest, RpmbReadBackIntoDatedFiles) {
    // Two IMEIs, 30 bytes; the whole record goes into one read-back file.
    const std::string imeis = "490154203237518356938035643809";
    phone_->SetDeviceData(DeviceRecord::Imei, AsVector(imeis));
    phone_->SetDeviceData(DeviceRecord::KeyBox, AsVector(Bytes(16, 9)));
    FlashDevice &job =
        Job({MakePartition("rpmb_imei", "r", "\"1"), MakePartition("rpmb_oemkey", "r", "k.bin")});
    EXPECT_EQ(job.ProcessXMLScriptRpmbFileEx(loader_), 0);
    Settle();
    const std::vector<std::string> imeiFiles = ReadBackFiles("rpmb_imei");
    ASSERT_EQ(imeiFiles.size(), 1u);
    EXPECT_EQ(Read(ImagePath(imeiFiles[0])), imeis) << "two IMEIs";
    const std::vector<std::string> keyFiles = ReadBackFiles("rpmb_oemkey");
    ASSERT_EQ(keyFiles.size(), 1u);
    EXPECT_EQ(Read(ImagePath(keyFiles[0])), Bytes(16, 9));
    EXPECT_TRUE(Logged("Partion: Read <rpmb_imei> path is " + imeiFiles[0] + " "));
    EXPECT_TRUE(Logged("Partion: Read <rpmb_oemkey> at rpmb finished."));
    ExpectClean();
}

// RPMB backups go back through the record downloads, never as an image at 0.
TEST_F(StageTest, RpmbBackupsAreRestoredAsRecords) {
    // After the backups the records are cleared, so only the restore can put them back; memory at
    // 0 staying 0xFF shows nothing was written there as an image.
    const std::string imeis = "490154203237518356938035643809";
    phone_->SetDeviceData(DeviceRecord::Imei, AsVector(imeis));
    phone_->SetDeviceData(DeviceRecord::KeyBox, AsVector(Bytes(16, 4)));
    phone_->SetDeviceData(DeviceRecord::Ckdata, AsVector(Bytes(2400, 5)));
    FlashDevice &job = Job({MakePartition("rpmb_imei", "b", "x"), MakePartition("rpmb_oemkey", "b", "x"),
                            MakePartition("rpmb_ckdata", "b", "x")});
    ASSERT_TRUE(job.UploadReserveParameters(loader_));
    EXPECT_EQ(Read(BackupFolder() + "/rpmb_oemkey"), Bytes(16, 4));
    phone_->SetDeviceData(DeviceRecord::Imei, {});
    phone_->SetDeviceData(DeviceRecord::KeyBox, {});
    phone_->SetDeviceData(DeviceRecord::Ckdata, {});
    EXPECT_TRUE(job.RestoreReserveParameters(loader_));
    Settle();
    EXPECT_EQ(DeviceData(DeviceRecord::Imei), imeis);
    EXPECT_EQ(DeviceData(DeviceRecord::KeyBox), Bytes(16, 4));
    EXPECT_EQ(DeviceData(DeviceRecord::Ckdata), Bytes(2400, 5));
    EXPECT_TRUE(phone_->Transfers().empty()) << "no image was written";
    EXPECT_EQ(Memory(0, 16), std::string(16, '\xFF'));
    ExpectClean();
}

// An action string and the auto-closes and resets it must cause: '2' is an auto-close, '1' a
// reset.
struct PostCase {
    const char *action;
    unsigned autoCloses;
    unsigned resets;
};

class PostActionTest : public StageTest, public ::testing::WithParamInterface<PostCase> {};

TEST_P(PostActionTest, AutoCloseThenReset) {
    FlashDevice &job = Job({}, GetParam().action);
    EXPECT_EQ(job.ProcessXMLScriptFilePost(loader_), 0);
    const unsigned autoCloses = GetParam().autoCloses;
    const unsigned resets = GetParam().resets;
    // The phone reacts after the call returns, so the test first waits for the counts and then
    // checks them for exact equality.
    EXPECT_TRUE(WaitUntil([&] { return phone_->AutoCloses() >= autoCloses && phone_->Resets() >= resets; }));
    if (resets) {
        EXPECT_TRUE(WaitUntil([&] { return phone_->HasLeft(); }));
    }
    EXPECT_EQ(phone_->AutoCloses(), autoCloses);
    EXPECT_EQ(phone_->Resets(), resets);
    EXPECT_EQ(LogLinesWith(Line("Set USBTargetAutoClose... OK.")), GetParam().autoCloses);
    EXPECT_EQ(LogLinesWith(Line("Set USBTargetReset... OK.")), GetParam().resets);
    ExpectClean();
}

// The test name is "Action", the action and "_", so the empty action still gets its own valid
// name, "Action_".
INSTANTIATE_TEST_SUITE_P(Cases, PostActionTest,
                         ::testing::Values(PostCase{"", 0, 0}, PostCase{"0", 0, 0}, PostCase{"2", 1, 0},
                                           PostCase{"1", 0, 1}, PostCase{"21", 1, 1}),
                         [](const auto &info) { return "Action" + std::string(info.param.action) + "_"; });

// With the port closed both steps fail; the operation returns the reset's nonzero result.
TEST_F(StageTest, PostActionReportsTheResetsFailure) {
    FlashDevice &job = Job({}, "12");
    ASSERT_EQ(loader_->ClosePort(), 0);
    EXPECT_NE(job.ProcessXMLScriptFilePost(loader_), 0) << "the reset's result";
    EXPECT_TRUE(Logged("Set USBTargetAutoClose... Failed."));
    EXPECT_TRUE(Logged("Set USBTargetReset... Failed."));
}

// sAppPath names a file, so the Diag3 folder under it cannot be made: the upload fails with a box
// naming the path and sends nothing.
TEST_F(StageTest, ABackupFolderThatCannotBeMade) {
    dir_.WriteFile("appfile", "x");
    ImageInfo::sAppPath = (dir_ / "appfile").string();
    FlashDevice &job = Job({MakePartition("nvdata", "b", "nvdata.img", "0x100000", "0x1000")});
    EXPECT_FALSE(job.UploadReserveParameters(loader_));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Create directory failed|Failed to create the directory: " +
                                                (dir_ / "appfile").string() + "/Diag3"});
    EXPECT_TRUE(phone_->Frames().empty());
}

// The first entry has no backup path, so the restore stops there with an empty name in the log,
// before the existing misc backup is sent.
TEST_F(StageTest, AMissingBackupStopsTheRestoreBeforeAnythingIsWritten) {
    FlashDevice &job = Job({MakePartition("nvdata", "b", "nvdata.img", "0x100000", "0x1000"),
                            MakePartition("misc", "b", "misc.img", "0x200000", "0x1000")});
    JobPartition(1).SetField(Field::BackupPath, Image("misc.bak", "m"));
    EXPECT_FALSE(job.RestoreReserveParameters(loader_));
    EXPECT_TRUE(Logged("RestoreReserveParameters: Failed to restore  , not found in PC"));
    EXPECT_TRUE(phone_->Frames().empty());
}

// silentAfterReplies = 0 keeps the phone from answering at all, so flashing the backup fails.
TEST_F(StageTest, ARestoreThePhoneRefusesFails) {
    FlashDevice &job = Job({MakePartition("nvdata", "b", "nvdata.img", "0x100000", "0x1000")});
    const std::string backup = Image("nv.bak", Bytes(0x1000, 1));
    JobPartition(0).SetField(Field::BackupPath, backup);
    vrdn::phonesim::FlashLoaderFaults faults;
    faults.silentAfterReplies = 0;
    phone_->SetFaults(faults);
    EXPECT_FALSE(job.RestoreReserveParameters(loader_));
    EXPECT_TRUE(Logged("RestoreReserveParameters: Failed to flash " + backup + " to phone."));
}

// The first erase the phone does not answer ends the walk with 1 and reports E2701 and S9 on port
// 3; system at 0x800000 is never erased.
TEST_F(StageTest, AFailingEraseReportsThroughTheSink) {
    FlashDevice &job = Job({MakePartition("rpmb_key", "w", "k", "0x0"),
                            MakePartition("boot", "w", "boot.img", "0x400000", "0x400000"),
                            MakePartition("system", "w", "system.img", "0x800000", "0x400000")});
    vrdn::phonesim::FlashLoaderFaults faults;
    faults.silentAfterReplies = 0;
    phone_->SetFaults(faults);
    EXPECT_EQ(job.CleanPartition(loader_), 1);
    EXPECT_EQ(sink_.Events(), (std::vector<std::string>{"E2701", "S9"}));
    EXPECT_EQ(sink_.Ports(), (std::vector<unsigned>{3, 3}));
    for (const auto &erase : phone_->Erases()) {
        EXPECT_NE(erase.first, 0x800000u) << "the walk stopped at boot";
    }
}

// A missing image fails its step with 5, and the entries after it are not attempted.
TEST_F(StageTest, AFailingImageStopsTheWalk) {
    Image("system.img", Bytes(0x400, 1));
    Image("winmobile.bin", std::string("B000FF\n") + std::string(8, '\0'));
    FlashDevice &job = Job({MakePartition("boot", "w", "missing.img", "0x400000"),
                            MakePartition("system", "w", "system.img", "0x800000")});
    EXPECT_EQ(job.ProcessXMLScriptFileEx(loader_), 5);
    EXPECT_TRUE(Logged("Partion: <boot> at 0x400000 failed."));
    EXPECT_EQ(LogLinesWith("<system>"), 0u) << "the rest is passed over";

    // A "B000FF" file fails with 6, and the read of "wr" never runs.
    FlashDevice &bin = Job({MakePartition("wm", "wr", "winmobile.bin", "0x800000", "0x10")});
    EXPECT_EQ(bin.ProcessXMLScriptFileEx(loader_), 6) << "a WinMobile bin is refused by this loader";
    EXPECT_EQ(LogLinesWith("ReadPartion"), 0u);
    Settle();
    EXPECT_TRUE(phone_->Transfers().empty());
    ExpectClean();
}

// A 100-byte ckdata file fails with 4, so rpmb_key after it never requests a key.
TEST_F(StageTest, AFailingRpmbStepStopsTheStage) {
    Image("ck.bin", Bytes(100, 1));
    FlashDevice &job =
        Job({MakePartition("rpmb_ckdata", "w", "ck.bin"), MakePartition("rpmb_key", "w", "k")});
    EXPECT_EQ(job.ProcessXMLScriptRpmbFileEx(loader_), 4) << "a ckdata file of the wrong length";
    EXPECT_TRUE(Logged("Partion: <rpmb_ckdata> at rpmb failed."));
    Settle();
    EXPECT_EQ(phone_->RpmbKeyRequests(), 0u);
    ExpectClean();
}

struct UnsafeName {
    const char *name;
};

class UnsafeNameTest : public StageTest, public ::testing::WithParamInterface<UnsafeName> {};

// Each unsafe name fails the backup with one capture line, and the read and RPMB read fail with 5;
// the folder P still holds only X, variants and the victim file.
TEST_P(UnsafeNameTest, NeverAFileOutsideItsFolder) {
    dir_.WriteFile("app/victim", "keep");
    dir_.WriteFile("P/victim_0101_000000.bak", "keep");
    const std::string name = GetParam().name;
    FlashDevice &job = Job({MakePartition(name, "b", "x.img", "0x100000", "0x1000")});
    EXPECT_FALSE(job.UploadReserveParameters(loader_));
    EXPECT_EQ(Read((dir_ / "app" / "victim").string()), "keep");
    EXPECT_EQ(LogLinesWith("UploadReserveParameters: CaptureImage"), 1u);

    FlashDevice &read = Job({MakePartition(name, "r", "x.img", "0x100000", "0x1000")});
    EXPECT_EQ(read.ProcessXMLScriptFileEx(loader_), 5);
    FlashDevice &rpmb = Job({MakePartition("rpmb_imei" + name, "r", "\"1")});
    EXPECT_EQ(rpmb.ProcessXMLScriptRpmbFileEx(loader_), 5);
    EXPECT_TRUE(phone_->Frames().empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "P"), {}), 3)
        << "X, variants, the victim";
}

INSTANTIATE_TEST_SUITE_P(Cases, UnsafeNameTest,
                         ::testing::Values(UnsafeName{"../victim"}, UnsafeName{"a/b"}, UnsafeName{"a\\b"},
                                           UnsafeName{".."}),
                         [](const auto &info) { return "Case" + std::to_string(info.index); });

// The simple route: the sparse system is expanded (its second block lands at 2 × 4096),
// ramdisk.img is flashed from the ramdisk.img.raw beside it, and an xml that fails to load gives
// 14.
TEST_F(StageTest, SimpleProfileFlashesEveryPartition) {
    SparseImage sparse;
    sparse.Raw(Bytes(4096, 3)).DontCare(1).Raw(Bytes(4096, 4));
    Image("boot.img", Bytes(0x800, 1));
    Image("system.img", sparse.Bytes());
    Image("ramdisk.img.raw", Bytes(0x600, 2));
    const std::string profile = dir_.WriteFile("simple.xml", R"(<profile name="s">
<partition name="boot" start="0x400000" file="boot.img"/>
<partition name="system_a" start="0x800000" file="system.img"/>
<partition name="ramdisk" start="0xC00000" file="ramdisk.img"/>
</profile>)")
                                    .string();
    FlashDevice &job = Job({});
    EXPECT_EQ(job.ProcessXMLScriptFile_Simple(loader_, profile), 0);
    Settle();
    EXPECT_EQ(Memory(0x400000, 0x800), Bytes(0x800, 1));
    EXPECT_EQ(Memory(0x800000, 4096), Bytes(4096, 3));
    EXPECT_EQ(Memory(0x800000 + 2 * 4096, 4096), Bytes(4096, 4));
    EXPECT_EQ(Memory(0xC00000, 0x600), Bytes(0x600, 2));
    EXPECT_TRUE(Logged("Partion: ramdisk.img.raw finished\n"));

    EXPECT_EQ(job.ProcessXMLScriptFile_Simple(loader_, (dir_ / "none.xml").string()), 14);
    EXPECT_TRUE(Logged("ProcessXMLScriptFile_Simple: Load xml failed."));
    ExpectClean();
}

// A run that backed a partition up, erased it and failed before the restore
// leaves the backup as the only copy of that partition. The next run's
// read-back of the erased partition must not cost that copy: it is kept as
// the older generation beside the new backup.
TEST_F(StageTest, ThePreviousBackupIsKeptBesideTheNewOne) {
    // For each of "b", "bd" and "d" the last backup is put back first; the blank read keeps the
    // name nvdata and the earlier file becomes nvdata.old.
    const std::string previous = Bytes(kNvSize, 77);
    const std::string backup = BackupFolder() + "/nvdata";
    for (const char *ops : {"b", "bd", "d"}) {
        dir_.WriteFile("app/Diag3/nvdata", previous);
        FlashDevice &job = Job({MakePartition("nvdata", ops, "nvdata.img", "0x100000", "0x2000")});
        ASSERT_TRUE(job.UploadReserveParameters(loader_)) << ops;
        EXPECT_EQ(Read(backup), std::string(kNvSize, '\xFF')) << ops << ": the new backup keeps its name";
        EXPECT_EQ(Read(backup + ".old"), previous) << ops;
    }
    // One older generation: the next backup moves this one aside in its turn.
    FlashDevice &next = Job({MakePartition("nvdata", "b", "nvdata.img", "0x100000", "0x2000")});
    WriteMemory(kNvAddress, Bytes(kNvSize, 5));
    ASSERT_TRUE(next.UploadReserveParameters(loader_));
    EXPECT_EQ(Read(backup), Bytes(kNvSize, 5));
    EXPECT_EQ(Read(backup + ".old"), std::string(kNvSize, '\xFF'));
    Settle();
    ExpectClean();
}

// When the previous backup cannot be moved aside, nothing is read over it.
TEST_F(StageTest, APreviousBackupThatCannotBeMovedAsideStopsTheBackup) {
    // nvdata.old is a folder that is not empty, so the old backup cannot be moved onto it; the
    // upload fails, leaves the backup as it was and sends nothing.
    const std::string previous = Bytes(kNvSize, 77);
    const std::string backup = dir_.WriteFile("app/Diag3/nvdata", previous).string();
    dir_.WriteFile("app/Diag3/nvdata.old/held", "a folder that is not empty");
    FlashDevice &job = Job({MakePartition("nvdata", "bd", "nvdata.img", "0x100000", "0x2000")});
    EXPECT_FALSE(job.UploadReserveParameters(loader_));
    EXPECT_EQ(Read(backup), previous);
    EXPECT_TRUE(Logged("UploadReserveParameters: CaptureImage " + backup + " failed"));
    EXPECT_TRUE(phone_->Frames().empty());
}

// Profile texts that name no number. Each step that reads a start or a size
// refuses them before anything goes to the phone: never address 0, never a
// blank read-back.
struct NoNumber {
    // A case label for the test name and the text given as a start or a size.
    const char *label;
    const char *text;
};

class NoNumberTest : public StageTest, public ::testing::WithParamInterface<NoNumber> {
protected:
    // The loader's line for the text, once at least.
    bool Refused() const {
        // Every refusal logs "Invalid number <text> in the profile."; at least one such line must
        // appear.
        return LogLinesWith(std::string("Invalid number ") + GetParam().text + " in the profile.") > 0;
    }
};

TEST_P(NoNumberTest, EveryStepRefusesBeforeSendingAnything) {
    const std::string text = GetParam().text;
    const std::string image = Bytes(kNvSize, 22);
    Image("nvdata.img", image);
    WriteMemory(kNvAddress, Bytes(kNvSize, 11));

    // 'w' writes at the start.
    FlashDevice &write = Job({MakePartition("nvdata", "w", "nvdata.img", text, "0x2000")});
    // A write with such a start fails with 6 and is logged as failed at that text.
    EXPECT_EQ(write.ProcessXMLScriptFileEx(loader_), 6);
    EXPECT_TRUE(Logged("Partion: <nvdata> at " + text + " failed."));

    // 'r' reads back the range: its start and its size.
    for (const auto &[start, size] :
         {std::pair{text, std::string("0x2000")}, std::pair{std::string("0x100000"), text}}) {
        // Tried once with the bad start and once with the bad size; each fails with 6 and leaves
        // no read-back file.
        FlashDevice &read = Job({MakePartition("nvdata", "r", "nvdata.img", start, size)});
        EXPECT_EQ(read.ProcessXMLScriptFileEx(loader_), 6) << start << " / " << size;
        EXPECT_TRUE(Logged("ReadPartion: <nvdata> at " + start + " failed."));
    }
    EXPECT_TRUE(ReadBackFiles("nvdata").empty());

    // 'b' and 'd' back the range up; a size that names no number is no blank partition.
    for (const char *ops : {"b", "bd", "d"}) {
        // Each backup op fails with either bad field and keeps its ops: a bad size is not read as
        // a blank partition that would turn into a write.
        for (const auto &[start, size] :
             {std::pair{text, std::string("0x2000")}, std::pair{std::string("0x100000"), text}}) {
            FlashDevice &backup = Job({MakePartition("nvdata", ops, "nvdata.img", start, size)});
            EXPECT_FALSE(backup.UploadReserveParameters(loader_)) << ops << ": " << start << " / " << size;
            EXPECT_STREQ(JobPartition(0).ops, ops) << "the image is not written instead";
            EXPECT_TRUE(Logged("UploadReserveParameters: CaptureImage " + BackupFolder() + "/nvdata failed"));
        }
    }

    // The erase takes the size (an empty start is passed over, as ever).
    FlashDevice &erase = Job({MakePartition("nvdata", "w", "nvdata.img", "0x100000", text)});
    // The erase fails with 1 and reports E2701 and S9.
    EXPECT_EQ(erase.CleanPartition(loader_), 1);
    EXPECT_EQ(sink_.Events(), (std::vector<std::string>{"E2701", "S9"}));

    EXPECT_TRUE(Refused());
    EXPECT_TRUE(phone_->Frames().empty()) << "nothing was sent";
    EXPECT_EQ(Memory(kNvAddress, kNvSize), Bytes(kNvSize, 11));
    EXPECT_FALSE(std::filesystem::exists(BackupFolder() + "/nvdata"));
}

// Sorting by address: such a start is no address 0; it sorts after every number.
TEST_P(NoNumberTest, SortsAfterEveryAddress) {
    // Such a start sorts after every number, 0xFFFFFFFFFFFFFFFF included, and is not less than
    // itself.
    const Descriptor none = MakePartition("a", "", "", GetParam().text);
    for (const char *start : {"0x0", "0x1000", "0xFFFFFFFFFFFFFFFF"}) {
        const Descriptor number = MakePartition("b", "", "", start);
        EXPECT_TRUE(FlashDevice::CompareAddress(number, none)) << start;
        EXPECT_FALSE(FlashDevice::CompareAddress(none, number)) << start;
    }
    EXPECT_FALSE(FlashDevice::CompareAddress(none, none));
}

// A sign, a non-hex letter, no digits at all, 17 hex digits (more than 64 bits hold) and an empty
// text.
INSTANTIATE_TEST_SUITE_P(Texts, NoNumberTest,
                         ::testing::Values(NoNumber{"Minus", "-0x10"}, NoNumber{"StrayLetter", "0x12g4"},
                                           NoNumber{"NoDigits", "zz"},
                                           NoNumber{"SeventeenDigits", "0x10000000000000000"},
                                           NoNumber{"Empty", ""}),
                         [](const auto &info) { return std::string(info.param.label); });

// With no loader the upload fails, the image walk returns 1, and the log line carries "PortNA"
// where a port number would stand.
TEST_F(StageTest, WithoutALoaderNothingIsSent) {
    FlashDevice &job = Job({MakePartition("boot", "w", "boot.img", "0x0")});
    EXPECT_FALSE(job.UploadReserveParameters(nullptr));
    EXPECT_EQ(job.ProcessXMLScriptFileEx(nullptr), 1);
    EXPECT_TRUE(LogLinesWith("[PortNA]FlashDevice->Process eMMC image ...") > 0);
}

} // namespace
} // namespace kestrant_test
