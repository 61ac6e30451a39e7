// One profile from "Start" to the post action, the operations called in the
// order of the station's download thread, over the flash-loader protocol and
// over fastboot.

#include <sys/stat.h>

#include "StageFixture.h"
#include "kestrant/FlashFastboot.h"
#include "kestrant/LoaderManager.h"
#include "phonesim/FastbootPhone.h"

namespace kestrant_test {
namespace {

using vrdn::phonesim::DeviceRecord;
using vrdn::phonesim::FastbootForm;
using vrdn::phonesim::FastbootPhone;

constexpr uint32_t kStationPauseMs = 100;
// Device type 4, state 7: U-boot runs, fastboot. (With another device type
// the job's mode word would name no job, and the job would report nothing.)
constexpr unsigned long kFastbootMode = 0x04007000;

// What the station's download thread does with a partition-stage job, step
// by step; the first failure reports its code through the job and ends it.
void RunDownloadThread(FlashDevice &job, LoaderBase *loader, IJobEventSink &sink) {
    // The port is checked before anything else; a nonzero GetPort() reports code 1 through the job
    // and leaves before the Working state is announced, so the sink never sees S2 for such a run.
    const unsigned port = loader->GetPortNumber();
    if (loader->GetPort() != 0) {
        job.HandleError(port, 1);
        return;
    }
    sink.OnDeviceState(port, PortState::Working);
    // Returns void, so each "return fail(code)" below reports the step's code and ends the thread
    // in one statement.
    auto fail = [&](unsigned long code) { job.HandleError(port, code); };
    // The steps run in a fixed order, each with its own code, so the sink tells which one stopped
    // the run: a refused fastboot command ends at ProcessXMLScriptCommand and shows as E2751, the
    // hex digits of 0x2751.
    if (job.ProcessXMLScriptFilePre(loader) != 0) {
        return fail(0x1501);
    }
    if (!job.UploadReserveParameters(loader)) {
        return fail(0x2500);
    }
    // Sleeps between taking the backups and erasing; the pause goes through ScaledMs before
    // SleepMs gets it.
    vrdn::platform::SleepMs(vrdn::platform::ScaledMs(kStationPauseMs));
    const ImageInfo &set = job.GetImageInfo();
    // A whole-flash clean wins over the per-partition one, and CleanPartition runs only when
    // CleanPhone is set; with neither flag the condition is false and nothing is erased.
    if (set.CleanWholePhone() ? loader->CleanWholeFlash() != 0
                              : (set.CleanPhone() && job.CleanPartition(loader) != 0)) {
        return fail(0x2700);
    }
    // The port is checked again after the erase and before any backup goes back; a nonzero value
    // ends the run with code 1.
    if (loader->GetPort() != 0) {
        return fail(1);
    }
    if (!job.RestoreReserveParameters(loader)) {
        return fail(0x2600);
    }
    if (job.ProcessXMLScriptCommand(loader) != 0) {
        return fail(0x2751);
    }
    if (job.ProcessXMLScriptFileEx(loader) != 0) {
        return fail(0x2101);
    }
    if (job.ProcessXMLScriptRpmbFileEx(loader) != 0) {
        return fail(0x3001);
    }
    if (job.ProcessXMLScriptFilePost(loader) != 0) {
        return fail(0x9001);
    }
    // Done is announced only after every step above has returned success.
    sink.OnDeviceState(port, PortState::Done);
}

// Builds an eight-partition gpt.bin, one preflash variant and an image file for every partition of
// the profiles below.
class RouteTest : public StageTest {
protected:
    RouteTest() {
        GptImage gpt;
        // The tests expect each image at its first sector times 512: boot at 0x800 × 512 =
        // 0x100000, system at 0x200000 and so on up to logs at 0x3800 × 512 = 0x700000.
        gpt.partitions = {{"boot", 0x800, 0x807},    {"system", 0x1000, 0x103F}, {"ramdisk", 0x1800, 0x183F},
                          {"modem", 0x2000, 0x2007}, {"nvdata", 0x2800, 0x280F}, {"protinfo", 0x3000, 0x300F},
                          {"logs", 0x3800, 0x3807},  {"oem2", 0x4000, 0x4007}};
        Gpt(gpt);
        // Gives preparation one preflash entry; FlashLoaderProtocolFromStartToReset expects
        // exactly one boot ROM entry from it.
        Variants("image[preflash_abi]path=pre/abi.bin=0x8000+\n");
        Image("pre/abi.bin", Bytes(64, 40));
        // Two raw blocks, three don't-care blocks, one raw block, so the second raw block belongs
        // at (2 + 3) × 4096 past the partition start, where the test looks for it.
        system_.Raw(Bytes(2 * 4096, 41)).DontCare(3).Raw(Bytes(4096, 42));
        // Preparation converts this one into ramdisk.img.raw, which the test compares with
        // Expanded().
        ramdisk_.Raw(Bytes(4096, 43)).DontCare(1).Raw(Bytes(2 * 4096, 44));
        Image("boot.img", Bytes(0x1000, 45));
        Image("system.img", system_.Bytes());
        Image("ramdisk.img", ramdisk_.Bytes());
        // Three records of 0x100 bytes at 0x400000, 0x400100 and 0x400200, seeded 46, 47 and 48;
        // the phone's record list is checked against exactly these.
        Image("modem.bin", NucleusBin(3, 0x400000, 46));
        Image("nvdata.img", Bytes(0x2000, 47));
        Image("protinfo.img", Bytes(0x2000, 48));
        // Only counted in the total; what is read back from the phone lands in separate read-back
        // files.
        Image("logs.img", "read only");
        Image("rpmb_key.bin", "k");
        Image("ck.bin", Bytes(2400, 49));
        Image("oemkey.bin", Bytes(16, 50));
    }

    // Sums the lengths of image-folder files with GetFileLength and returns the sum as text, so a
    // mismatch prints both numbers.
    std::string Total(std::initializer_list<const char *> files) {
        uint64_t total = 0;
        for (const char *file : files) {
            total += ImageInfo::GetFileLength(ImagePath(file));
        }
        return std::to_string(total);
    }

    SparseImage system_;
    SparseImage ramdisk_;
};

TEST_F(RouteTest, FlashLoaderProtocolFromStartToReset) {
    Profile(R"(<partition name="gpt" ops="w" file="gpt.bin"/>
<partition name="boot" ops="w" file="boot.img"/>
<partition name="system" ops="w" file="system.img"/>
<partition name="ramdisk" ops="w" file="ramdisk.img"/>
<partition name="modem" ops="w" file="modem.bin"/>
<partition name="nvdata" ops="bd" file="nvdata.img"/>
<partition name="protinfo" ops="bd" file="protinfo.img"/>
<partition name="logs" ops="r" file="logs.img"/>
<partition name="oem" file="wipe"/>
<partition name="rpmb_key" ops="w" file="rpmb_key.bin"/>
<partition name="rpmb_imei" ops="wr" value="490154203237518"/>
<partition name="rpmb_ckdata" ops="w" file="ck.bin"/>
<partition name="rpmb_oemkey" ops="b" file="oemkey.bin"/>
)",
            "-c");
    // With "21" the phone gets one auto-close and then one reset, as the PostActionTest cases
    // show.
    imageInfo_.SetPostAction("21");
    // Preparation checks the files; the total is compared with the file lengths plus 1022,
    // counting ramdisk.img.raw in place of the sparse ramdisk.img.
    const uint64_t total = Prepare();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_EQ(std::to_string(total - 1022),
              Total({"gpt.bin", "boot.img", "system.img", "ramdisk.img.raw", "modem.bin", "nvdata.img",
                     "protinfo.img", "logs.img", "rpmb_key.bin", "ck.bin", "oemkey.bin"}));
    EXPECT_EQ(Read(ImagePath("ramdisk.img.raw")), ramdisk_.Expanded())
        << "converted by the system's simg2img";
    EXPECT_TRUE(std::filesystem::exists(ImagePath("ramdisk.img.ts")));
    ASSERT_EQ(imageInfo_.BootRomList().size(), 1u);

    // What the phone holds before the stage.
    const std::string nvdata = Bytes(0x2000, 60);
    const std::string logs = Bytes(0x1000, 61);
    const std::string keyBox = Bytes(16, 62);
    // nvdata and logs are written at their gpt addresses, 0x2800 × 512 and 0x3800 × 512, and the
    // key box is preloaded so the "b" on rpmb_oemkey has a record to capture.
    WriteMemory(0x500000, nvdata);
    WriteMemory(0x700000, logs);
    phone_->SetDeviceData(DeviceRecord::KeyBox, AsVector(keyBox));

    // The job is built from imageInfo_, but the checks further down show that its partition list
    // changes without touching imageInfo_.
    job_ = std::make_unique<FlashDevice>(&sink_, logger_, imageInfo_, kStageMode);
    job_->m_pLoader = loader_;
    RunDownloadThread(*job_, loader_, sink_);
    // S2 and S8 are the recorded Working and Done states; no error event came between them.
    EXPECT_EQ(sink_.Events(), (std::vector<std::string>{"S2", "S8"}));
    // The frames are printed only when something has already failed, to show what crossed the
    // line.
    if (::testing::Test::HasFailure()) {
        DumpFrames();
    }

    // The reset ends the session on the phone side, so the test waits for that before counting
    // auto-closes and resets.
    EXPECT_TRUE(WaitUntil([&] { return phone_->HasLeft(); })) << "reset";
    EXPECT_EQ(phone_->AutoCloses(), 1u);
    EXPECT_EQ(phone_->Resets(), 1u);
    ExpectClean();

    // Images where the profile and gpt.bin put them.
    EXPECT_TRUE(SameBytes(Memory(0, 1024 + 8 * 128), Read(ImagePath("gpt.bin"))));
    // gpt.bin takes 1024 + 8 × 128 bytes at 0: two 512-byte sectors and then one 128-byte entry
    // per partition.
    EXPECT_TRUE(SameBytes(Memory(0x100000, 0x1000), Bytes(0x1000, 45)));
    EXPECT_TRUE(SameBytes(Memory(0x200000, 2 * 4096), Bytes(2 * 4096, 41)));
    // The second raw block of system sits behind the three don't-care blocks, at block 5.
    EXPECT_TRUE(SameBytes(Memory(0x200000 + 5 * 4096, 4096), Bytes(4096, 42)));
    EXPECT_TRUE(SameBytes(Memory(0x300000, ramdisk_.Expanded().size()), ramdisk_.Expanded()))
        << "the .raw, as a raw image";
    const std::vector<vrdn::phonesim::FlashLoaderRecord> records = phone_->Records();
    ASSERT_EQ(records.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].address, 0x400000 + i * 0x100);
        EXPECT_EQ(std::string(records[i].data.begin(), records[i].data.end()), Bytes(0x100, 46 + i));
    }
    // nvdata kept its data through the erase; protinfo read blank and was written from its image.
    EXPECT_TRUE(SameBytes(Memory(0x500000, 0x2000), nvdata));
    // protinfo read blank, so its ops became "wd" (partition index 6: gpt, boot, system, ramdisk,
    // modem, nvdata, protinfo) and its image was written.
    EXPECT_TRUE(SameBytes(Memory(0x600000, 0x2000), Bytes(0x2000, 48)));
    EXPECT_STREQ(job_->GetImageInfo().Parser().partitions[6].ops, "wd");
    EXPECT_STREQ(job_->GetImageInfo().Parser().partitions[3].file, "ramdisk.img.raw");
    EXPECT_STREQ(imageInfo_.Parser().partitions[3].file, "ramdisk.img") << "the station's set is unchanged";

    // Backups and read-backs.
    const std::string folder = BackupFolder();
    // The backup folder must be readable by its owner only: permission bits 0700.
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(Read(folder + "/nvdata"), nvdata);
    // A blank range reads as all 0xFF bytes, and that is what the protinfo backup holds.
    EXPECT_EQ(Read(folder + "/protinfo"), std::string(0x2000, '\xFF'));
    EXPECT_EQ(Read(folder + "/rpmb_oemkey"), keyBox);
    const std::vector<std::string> logFiles = ReadBackFiles("logs");
    ASSERT_EQ(logFiles.size(), 1u);
    EXPECT_EQ(Read(ImagePath(logFiles[0])), logs);

    // Device records.
    EXPECT_EQ(phone_->RpmbKeyRequests(), 1u);
    // The IMEI record holds the profile's 15-digit value; the read-back file below is that value
    // followed by 15 zero bytes, 30 bytes in all.
    EXPECT_EQ(DeviceData(DeviceRecord::Imei), "490154203237518");
    EXPECT_EQ(DeviceData(DeviceRecord::Ckdata), Bytes(2400, 49));
    EXPECT_EQ(DeviceData(DeviceRecord::KeyBox), keyBox);
    const std::vector<std::string> imeiFiles = ReadBackFiles("rpmb_imei");
    ASSERT_EQ(imeiFiles.size(), 1u);
    EXPECT_EQ(Read(ImagePath(imeiFiles[0])), std::string("490154203237518") + std::string(15, '\0'));
    // The restored key box shows up in the phone's frame list as a frame with id 0x44.
    bool keyBoxRestored = false;
    for (const auto &frame : phone_->Frames()) {
        keyBoxRestored = keyBoxRestored || frame.id == 0x44;
    }
    EXPECT_TRUE(keyBoxRestored) << "through the key-box download";

    // The stage's own account.
    EXPECT_TRUE(Logged("UploadReserveParameters: CaptureImage " + folder + "/nvdata successful"));
    EXPECT_TRUE(Logged("UploadReserveParameters: CaptureImage empty " + folder + "/protinfo, use default"));
    EXPECT_TRUE(Logged("RestoreReserveParameters: Success to restore " + folder + "/rpmb_oemkey."));
    EXPECT_TRUE(Logged("Command: <oem wipe>  finished."));
    EXPECT_TRUE(Logged("Partion: <ramdisk> path is \"ramdisk.img.raw\" "));
    EXPECT_TRUE(Logged("Partion: <modem> at 0x400000 finished."));
    EXPECT_TRUE(Logged("ReadPartion: <logs> at 0x700000 finished."));
    EXPECT_TRUE(Logged("Partion: <rpmb_imei> at rpmb finished."));
    EXPECT_TRUE(Logged("Partion: Read <rpmb_imei> at rpmb finished."));
    EXPECT_TRUE(Logged("Set USBTargetAutoClose... OK."));
    EXPECT_TRUE(Logged("Set USBTargetReset... OK."));
    // The IMEI is checked in the device record and in the read-back file, but must not appear on
    // any log line.
    EXPECT_EQ(LogLinesWith("490154203237518"), 0u);
}

// Same route over fastboot: a simulated fastboot phone on kStagePort and a loader made for
// kFastbootMode, which must come back as a FlashFastboot.
class FastbootRouteTest : public ImageTreeTest {
protected:
    FastbootRouteTest() {
        phone_ = std::make_shared<FastbootPhone>();
        Phone(kStagePort, phone_);
        loader_ = LoaderManager::GetVrdnKestrant(ComSetting(kStagePort), logger_, kFastbootMode);
        EXPECT_NE(dynamic_cast<FlashFastboot *>(loader_), nullptr);
        GptImage gpt;
        gpt.partitions = {{"boot", 0x800, 0x807}, {"system", 0x1000, 0x103F}};
        Gpt(gpt);
        Variants("image[preflash_u-boot]path=uboot.bin=0x8000+\n");
        Image("uboot.bin", "u");
        Image("boot.img", Bytes(0x1000, 1));
        // A one-block sparse image; the test expects its bytes on the phone unchanged, not
        // expanded.
        Image("system.img", SparseImage().Raw(Bytes(4096, 2)).Bytes());
        Image("ck.bin", Bytes(2400, 3));
        // "-fb" is added to the options here; with this profile preparation leaves boot mode 3.
        Profile(R"(<partition name="gpt" ops="w" file="gpt.bin"/>
<partition name="boot" ops="w" file="boot.img"/>
<partition name="system" ops="w" file="system.img"/>
<partition name="oem" file="wipe"/>
<partition name="rpmb_key" ops="w" file="ck.bin"/>
<partition name="rpmb_imei" ops="w" value="490154203237518"/>
<partition name="rpmb_ckdata" ops="w" file="ck.bin"/>
)",
                "-c -fb");
        imageInfo_.SetPostAction("21");
    }
    // Each call replaces job_, so a test that needs a fresh job calls it again and the earlier job
    // is destroyed.
    FlashDevice &Job() {
        job_ = std::make_unique<FlashDevice>(&sink_, logger_, imageInfo_, kFastbootMode);
        job_->m_pLoader = loader_;
        return *job_;
    }
    std::shared_ptr<FastbootPhone> phone_;
    LoaderBase *loader_ = nullptr;
    RecordingSink sink_;
    std::unique_ptr<FlashDevice> job_;
};

TEST_F(FastbootRouteTest, CommandsAndImagesByName) {
    ASSERT_GT(Prepare(), 0u);
    EXPECT_EQ(imageInfo_.GetBootMode(), 3);
    // The IMEI value goes as a buffer download, every other one from a file.
    phone_->ExpectForms({FastbootForm::File, FastbootForm::File, FastbootForm::File, FastbootForm::Buffer});
    RunDownloadThread(Job(), loader_, sink_);
    EXPECT_EQ(sink_.Events(), (std::vector<std::string>{"S2", "S8"}));
    // The final reboot is a command like any other; the test waits up to 2 s for it before reading
    // the command list.
    EXPECT_TRUE(phone_->WaitForCommand(2s));
    EXPECT_TRUE(phone_->Violations().empty()) << phone_->Violations()[0];

    const std::vector<std::string> commands = phone_->Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "oem wipe"), commands.end());
    EXPECT_EQ(commands.back(), "reboot");
    const auto partitions = phone_->Partitions();
    auto bytes = [&](const char *name) {
        const auto found = partitions.find(name);
        return found == partitions.end() ? std::string("<none>")
                                         : std::string(found->second.begin(), found->second.end());
    };
    // Fastboot partitions are keyed by name: rpmb_imei arrives as imei1, rpmb_ckdata as ckdata,
    // and rpmb_key is checked separately in the flash list.
    EXPECT_EQ(bytes("gpt"), Read(ImagePath("gpt.bin")));
    EXPECT_EQ(bytes("boot"), Bytes(0x1000, 1));
    EXPECT_EQ(bytes("system"), Read(ImagePath("system.img"))) << "sent as it is, by name";
    EXPECT_EQ(bytes("imei1"), "490154203237518");
    EXPECT_EQ(bytes("ckdata"), Bytes(2400, 3));
    bool rpmbKey = false;
    for (const auto &flash : phone_->Flashes()) {
        rpmbKey = rpmbKey || flash.name == "rpmb_key";
    }
    EXPECT_TRUE(rpmbKey);
    EXPECT_TRUE(LogLinesWith("[Port3]FlashDevice->Command: <oem wipe>  finished.") > 0);
}

// With every command answered FAIL, "oem wipe" fails, the thread reports 0x2751 (E2751) and ends
// with S9, before any image is flashed.
TEST_F(FastbootRouteTest, ARefusedCommandStopsTheStage) {
    ASSERT_GT(Prepare(), 0u);
    vrdn::phonesim::FastbootFaults faults;
    faults.commandReply = "FAIL";
    phone_->SetFaults(faults);
    RunDownloadThread(Job(), loader_, sink_);
    EXPECT_EQ(sink_.Events(), (std::vector<std::string>{"S2", "E2751", "S9"}));
    EXPECT_TRUE(LogLinesWith("[Port3]FlashDevice->Command: <oem wipe>  failed.") > 0);
    EXPECT_TRUE(phone_->Flashes().empty()) << "no image after the failed command";
}

// Over fastboot the capture reports success without writing a backup file, so the restore finds no
// file and fails with a "not found in PC" line.
TEST_F(FastbootRouteTest, BackupsCannotBeTakenOverFastboot) {
    FlashDevice &job = Job();
    job.GetImageInfo().Parser().partitions = {MakePartition("nvdata", "b", "boot.img", "0x0", "0x1000")};
    EXPECT_TRUE(job.UploadReserveParameters(loader_)) << "Capture is not offered and reports success";
    EXPECT_FALSE(job.RestoreReserveParameters(loader_)) << "so there is nothing to restore";
    EXPECT_TRUE(LogLinesWith("not found in PC") > 0);
}

} // namespace
} // namespace kestrant_test
