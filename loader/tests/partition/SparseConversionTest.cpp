// Sparse ramdisk images made raw with the real simg2img, the ".ts" stamps
// that spare repeated conversions, and the boot-image split helpers.

#include <fcntl.h>
#include <sys/stat.h>

#include "PartitionFixture.h"
#include "SparseConversion.h"
#include "vrdn/platform/clock.h"
#include "vrdn/testing/RecordingLogger.h"

namespace kestrant_test {
namespace {

// Drives the conversion of a sparse ramdisk image into a raw one through an image tree fixture.
// The constructor lays out a partition table, a variants file and a profile that all name
// ramdisk.img; each test then writes the source, calls Prepare or the FlashDevice helpers, and
// checks the raw image, the .ts stamp, the .log and the message boxes. The stamp records the
// source's modification time, so CompareTsFile answers 0 while it is current, 1 when it is stale
// or absent and -1 when it is unreadable, and Prepare skips the tool when the stamp is current. A
// failure must leave no raw image and an unchanged stamp, and paths that leave the image folder,
// or links beside the source, are refused. BootSplitTest reuses the fixture to split boot images
// with a fake boot_unpack.
class SparseConversionTest : public ImageTreeTest {
protected:
    // The ramdisk partition spans 0x800 to 0x8FF, and both the variants line and the profile point
    // it at ramdisk.img. sparse_ holds raw data, a don't-care run and more raw data.
    SparseConversionTest() {
        GptImage gpt;
        gpt.partitions = {{"ramdisk", 0x800, 0x8FF}};
        Gpt(gpt);
        Variants("x[ramdisk]=ramdisk.img=\n");
        Profile(R"(<partition name="ramdisk" ops="w" file="ramdisk.img"/>
)");
        sparse_.Raw(Bytes(2 * 4096, 1)).DontCare(2).Raw(Bytes(4096, 2));
    }
    // Sets the access and modification times to the same instant; flag 0 makes a link be followed.
    // Because the method returns void, ASSERT_EQ can end the test on failure.
    void SetModificationTime(const std::string &path, time_t seconds, long nanoseconds) {
        const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    // Installs the fake tool in the program folder under name.
    void FakeTool(const std::string &name) {
        // owner_all replaces the copied permissions with read, write and execute for the owner
        // only, so the copy can be run.
        const std::filesystem::path target = app_ / name;
        std::filesystem::copy_file(KESTRANT_FAKE_TOOL, target,
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(target, std::filesystem::perms::owner_all);
    }
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits, so the result compares directly with 0644.
    static mode_t ModeOf(const std::string &path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0);
        return info.st_mode & 07777;
    }
    SparseImage sparse_;
};

TEST_F(SparseConversionTest, TheRawImageEqualsTheDataAndIsStamped) {
    Image("ramdisk.img", sparse_.Bytes());
    SetModificationTime("ramdisk.img", 1700000000, 123456789);
    EXPECT_EQ(Prepare(), sparse_.Expanded().size());
    // Boxes()[0] is streamed only when the expectation fails, which is exactly when a box exists.
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_EQ(Read(ImagePath("ramdisk.img.raw")), sparse_.Expanded());
    // 1700000000.123456789 s as 100 ns units since 1601, in signed 32-bit halves.
    EXPECT_EQ(Read(ImagePath("ramdisk.img.ts")), "31070023:::-964700537:::\n");
    EXPECT_TRUE(std::filesystem::exists(ImagePath("ramdisk.img.log")));
    EXPECT_EQ(ModeOf(ImagePath("ramdisk.img.log")), 0644u);
    // The stamp traced: (1700000000 + 11644473600) × 10^7 + 1234567 = 133444736001234567 units.
    // Dividing by 2^32 gives the high word 31070023 and a remainder of 3330266759, which read as
    // signed 32-bit is -964700537.
    EXPECT_EQ(FlashDevice::CompareTsFile("ramdisk.img"), 0);
}

TEST_F(SparseConversionTest, ACurrentStampSparesTheToolUntilTheSourceIsTouched) {
    Image("ramdisk.img", sparse_.Bytes());
    const uint64_t total = Prepare();
    ASSERT_EQ(total, sparse_.Expanded().size());

    // Without any tool a second "Start" still succeeds: nothing is converted.
    EXPECT_EQ(PrepareWithProgramFolderOnly(), total);
    EXPECT_TRUE(Boxes().empty());

    // A new modification time, even 100 ns later, makes the stamp stale.
    struct stat info {};
    ASSERT_EQ(::stat("ramdisk.img", &info), 0);
    // The modulo keeps tv_nsec in range; on a wrap the time moves back within the same second,
    // which is still a different instant. 100 ns is one stamp unit, so only the low word changes,
    // as in the OtherLowWord case.
    SetModificationTime("ramdisk.img", info.st_mtim.tv_sec, (info.st_mtim.tv_nsec + 100) % 1000000000);
    EXPECT_EQ(FlashDevice::CompareTsFile("ramdisk.img"), 1);
    // The stamp is now stale, so the tool must run, and with no tool in the program folder Prepare
    // returns 0 and posts one box.
    EXPECT_EQ(PrepareWithProgramFolderOnly(), 0u);
    EXPECT_EQ(Boxes(), std::vector<std::string>{Box(Text(0x12000001))});

    // With the full search the tool is found again, the raw image is rebuilt and the stamp is made
    // current.
    EXPECT_EQ(Prepare(), total);
    EXPECT_EQ(FlashDevice::CompareTsFile("ramdisk.img"), 0);
}

TEST_F(SparseConversionTest, ToolMissingFromBothPlaces) {
    Image("ramdisk.img", sparse_.Bytes());
    EXPECT_EQ(PrepareWithProgramFolderOnly(), 0u);
    EXPECT_EQ(Boxes(), std::vector<std::string>{Box(Text(0x12000001))});
    // An empty or non-executable file in the program folder is no tool either.
    const kestrant::LibraryContext context = ProgramFolderOnly();
    dir_.WriteFile("app/simg2img", "");
    EXPECT_FALSE(kestrant::SparseConversion(context).GenerateRawFile("ramdisk.img"));
    dir_.WriteFile("app/simg2img", "#!/bin/sh\n");
    std::filesystem::permissions(app_ / "simg2img", std::filesystem::perms::owner_read);
    EXPECT_FALSE(kestrant::SparseConversion(context).GenerateRawFile("ramdisk.img"));
    // Three boxes: one from Prepare and one from each refused GenerateRawFile call.
    EXPECT_EQ(Boxes().size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(ImagePath("ramdisk.img.raw")));
}

TEST_F(SparseConversionTest, AFailedConversionLeavesNoStampAndNoRawImage) {
    Image("ramdisk.img", Bytes(8192, 3)); // not sparse: the tool exits 255
    // A stale raw image and stamp from an earlier source.
    Image("ramdisk.img.raw", "old");
    Image("ramdisk.img.ts", "1:::2:::\n");
    // Prepare returns 0 and posts a box that names the partition and its file.
    EXPECT_EQ(Prepare(), 0u);
    EXPECT_EQ(Boxes(), std::vector<std::string>{Box("ramdisk \"ramdisk.img\" " + Text(0x12000014))});
    EXPECT_FALSE(std::filesystem::exists(ImagePath("ramdisk.img.raw")));
    EXPECT_EQ(Read(ImagePath("ramdisk.img.ts")), "1:::2:::\n") << "the stamp is not updated";
    EXPECT_FALSE(Read(ImagePath("ramdisk.img.log")).empty()) << "the tool's messages are kept";
    // The next "Start" tries again rather than taking the failure as current.
    EXPECT_EQ(Prepare(), 0u);
    // A second box shows that the tool ran and failed again rather than being skipped.
    EXPECT_EQ(Boxes().size(), 2u);
}

// A profile or variants file naming a file outside the image folder must not
// make anything beside that file be written, truncated or removed.
TEST_F(SparseConversionTest, FilesOutsideTheImageFolderAreRefusedBeforeAnythingIsWritten) {
    // The image folder lies at P/X, as the write into P/X/sub below shows, so ../outside from it
    // reaches the sibling P/outside.
    const std::filesystem::path outside = dir_ / "P" / "outside";
    std::filesystem::create_directories(outside);
    std::filesystem::create_directories(imageFolder_ / "sub");
    std::filesystem::create_directory_symlink(outside, imageFolder_ / "link");
    dir_.WriteFile("P/outside/ramdisk.img", sparse_.Bytes());
    dir_.WriteFile("P/outside/boot.img", "boot");
    FakeTool("boot_unpack");
    const std::string absolute = (outside / "ramdisk.img").string();
    // Five spellings of one outside file: relative with .., absolute, through a folder link,
    // climbing out of a real sub-folder, and the same climb written with backslashes.
    for (const std::string &file :
         {std::string("../outside/ramdisk.img"), absolute, std::string("link/ramdisk.img"),
          std::string("sub/../../outside/ramdisk.img"), std::string("sub\\..\\..\\outside\\ramdisk.img")}) {
        // Rewritten on each pass, so any write, truncation or removal made through the spelling
        // shows up as changed text.
        dir_.WriteFile("P/outside/ramdisk.img.log", "kept");
        dir_.WriteFile("P/outside/ramdisk.img.raw", "old");
        Variants("x[ramdisk]=" + file + "=\n");
        Profile("<partition name=\"ramdisk\" ops=\"w\" file=\"" + file + "\"/>\n");
        EXPECT_EQ(Prepare(), 0u) << file;
        ASSERT_FALSE(Boxes().empty()) << file;
        ASSERT_NE(Partition("ramdisk"), nullptr);
        // The box quotes the file as the partition holds it, so the expectation reads that value
        // back instead of reusing the spelling.
        EXPECT_EQ(Boxes().back(),
                  Box(std::string("ramdisk \"") + Partition("ramdisk")->file + "\" " + Text(0x12000014)));

        const kestrant::LibraryContext context = ProgramFolderOnly();
        EXPECT_FALSE(kestrant::SparseConversion(context).GenerateRawFile(file)) << file;
        // Both conversion entry points refuse the path on their own, not only when reached through
        // Prepare.
        EXPECT_FALSE(FlashDevice::GenerateRawFile(file, "")) << file;
        EXPECT_EQ(Read((outside / "ramdisk.img.log").string()), "kept") << file;
        EXPECT_EQ(Read((outside / "ramdisk.img.raw").string()), "old") << file;
        EXPECT_FALSE(std::filesystem::exists(outside / "ramdisk.img.ts")) << file;
    }
    vrdn::platform::testing::SetTimeoutDivisor(1); // boot_unpack's pauses in full
    EXPECT_FALSE(FlashDevice::GenerateBootFiles("../outside/boot.img"));
    EXPECT_FALSE(std::filesystem::exists(outside / "boot.img_kernel"));
    // Inside the folder, also through a sub-folder, the conversion goes on.
    dir_.WriteFile("P/X/sub/ramdisk.img", sparse_.Bytes());
    // A path that stays inside the folder, even one with ./ and a sub-folder, is converted.
    EXPECT_TRUE(FlashDevice::GenerateRawFile("sub/./ramdisk.img", ""));
    EXPECT_EQ(Read(ImagePath("sub/ramdisk.img.raw")), sparse_.Expanded());
}

// The tool's log, the raw image and the stamp are written beside the source:
// a link there must not lead the write to a file outside the image folder.
TEST_F(SparseConversionTest, LinksBesideTheSourceAreRefusedAndTheirTargetsKept) {
    Image("ramdisk.img", sparse_.Bytes());
    const std::filesystem::path outside = dir_ / "P" / "victim";
    // Each pass makes one of the three names a link to victim and rewrites victim, so the pass
    // shows that this name alone causes the refusal. The link is removed before the next pass.
    for (const char *suffix : {".log", ".raw", ".ts"}) {
        dir_.WriteFile("P/victim", "kept");
        const std::string beside = ImagePath(std::string("ramdisk.img") + suffix);
        std::filesystem::create_symlink(outside, beside);

        EXPECT_EQ(Prepare(), 0u) << suffix;
        EXPECT_EQ(Boxes().back(), Box("ramdisk \"ramdisk.img\" " + Text(0x12000014))) << suffix;
        const kestrant::LibraryContext context = ProgramFolderOnly();
        EXPECT_FALSE(kestrant::SparseConversion(context).GenerateRawFile("ramdisk.img")) << suffix;
        EXPECT_FALSE(FlashDevice::GenerateRawFile("ramdisk.img", "")) << suffix;
        EXPECT_EQ(Read(outside.string()), "kept") << suffix;
        // The link itself is left in place and is not replaced by a regular file.
        EXPECT_TRUE(std::filesystem::is_symlink(beside)) << suffix;
        std::filesystem::remove(beside);
    }
    // A folder or a pipe under one of the names is refused the same way.
    std::filesystem::create_directory(ImagePath("ramdisk.img.raw"));
    EXPECT_EQ(Prepare(), 0u);
    std::filesystem::remove(ImagePath("ramdisk.img.raw"));
    ASSERT_EQ(::mkfifo(ImagePath("ramdisk.img.log").c_str(), 0600), 0);
    EXPECT_EQ(Prepare(), 0u);
    std::filesystem::remove(ImagePath("ramdisk.img.log"));

    // With plain files the conversion goes on.
    EXPECT_EQ(Prepare(), sparse_.Expanded().size());
    EXPECT_EQ(Read(ImagePath("ramdisk.img.raw")), sparse_.Expanded());
}

// A stamp that is a link is not read through: it counts as unreadable.
TEST_F(SparseConversionTest, AStampThatIsALinkIsUnreadable) {
    Image("ramdisk.img", sparse_.Bytes());
    // A real conversion first writes a valid stamp. Its text is then moved behind a link, so only
    // the fact that it is a link can make reading fail.
    ASSERT_EQ(Prepare(), sparse_.Expanded().size());
    const std::string stamp = Read(ImagePath("ramdisk.img.ts"));
    dir_.WriteFile("P/stamp", stamp);
    std::filesystem::remove(ImagePath("ramdisk.img.ts"));
    std::filesystem::create_symlink(dir_ / "P" / "stamp", ImagePath("ramdisk.img.ts"));
    // Both reading and updating answer -1, and the link's target keeps its text.
    EXPECT_EQ(FlashDevice::CompareTsFile("ramdisk.img"), -1);
    EXPECT_EQ(FlashDevice::UpdateTsFile("ramdisk.img"), -1);
    EXPECT_EQ(Read((dir_ / "P" / "stamp").string()), stamp);
}

// Lines of a call that was given no logger never go to the logger an
// earlier caller handed the loader manager: its owner may have freed it.
TEST_F(SparseConversionTest, LinesWithoutALoggerStayAwayFromTheLoaderManagersLastLogger) {
    vrdn::testing::RecordingLogger earlier;
    Port::PortSetting setting;
    setting.portNumber = 77;
    setting.portKind = Port::kKindCom;
    // earlier is handed to the loader manager, and the lines it records prove it was used before
    // ReleaseAllLoaders. Clearing it afterwards lets any later line show that a line went astray.
    ASSERT_NE(LoaderManager::GetVrdnKestrant(setting, &earlier, 0x00001000), nullptr);
    LoaderManager::ReleaseAllLoaders();
    ASSERT_FALSE(earlier.Lines().empty());
    earlier.Clear();

    Image("ramdisk.img", Bytes(8192, 3)); // not sparse: the tool fails and says why
    EXPECT_EQ(Prepare(), 0u);
    EXPECT_FALSE(Boxes().empty());
    // Dump is streamed on failure to show which lines reached earlier.
    EXPECT_TRUE(earlier.Lines().empty()) << earlier.Dump();
}

TEST_F(SparseConversionTest, AToolThatNeverEndsIsEndedAndReaped) {
    Image("ramdisk.img", sparse_.Bytes());
    FakeTool("simg2img");
    vrdn::platform::testing::SetTimeoutDivisor(100); // 5 minutes become 3 s
    EXPECT_EQ(Prepare(), 0u);
    EXPECT_EQ(Boxes(), std::vector<std::string>{Box(Text(0x12000002))});
    // The fake tool writes its process id beside the source.
    const std::string pid = Read(ImagePath("ramdisk.img.pid"));
    ASSERT_FALSE(pid.empty()) << "the program folder's tool comes before /usr/bin";
    // No /proc entry means the process was both ended and waited for, since an unreaped child
    // keeps its entry.
    EXPECT_FALSE(std::filesystem::exists("/proc/" + pid)) << "ended and reaped";
    EXPECT_FALSE(std::filesystem::exists(ImagePath("ramdisk.img.raw")));
    EXPECT_FALSE(std::filesystem::exists(ImagePath("ramdisk.img.ts")));
}

// what names the generated test; a false source leaves the file img absent.
struct StampCase {
    const char *what;
    bool source;
    const char *stamp; // null: no stamp file
    // 0 for a current stamp, 1 for a stale or missing one, -1 for an unreadable one.
    int expected;
};

// Adds parameters to the fixture, so each StampCase runs in a fresh image tree.
class StampTest : public SparseConversionTest, public ::testing::WithParamInterface<StampCase> {};

TEST_P(StampTest, CompareTsFile) {
    if (GetParam().source) {
        Image("img", "x");
        SetModificationTime("img", 1700000000, 123456789);
    }
    if (GetParam().stamp) {
        Image("img.ts", GetParam().stamp);
    }
    EXPECT_EQ(FlashDevice::CompareTsFile("img"), GetParam().expected);
}

// OtherHighWord lacks a trailing newline yet still parses, so the newline is optional. OneWord
// lacks the ::: separators and is unreadable. With no source, a stamp still answers 0.
INSTANTIATE_TEST_SUITE_P(Cases, StampTest,
                         ::testing::Values(StampCase{"Current", true, "31070023:::-964700537:::\n", 0},
                                           StampCase{"OtherLowWord", true, "31070023:::-964700536:::\n", 1},
                                           StampCase{"OtherHighWord", true, "31070024:::-964700537:::", 1},
                                           StampCase{"NoStamp", true, nullptr, 1},
                                           StampCase{"Unreadable", true, "garbage\n", -1},
                                           StampCase{"OneWord", true, "31070023", -1},
                                           StampCase{"NoSource", false, "1:::2:::", 0}),
                         [](const auto &info) { return std::string(info.param.what); });

TEST_F(SparseConversionTest, UpdateTsFileNeedsTheSource) {
    // With no source there is no time to record, so updating fails.
    EXPECT_EQ(FlashDevice::UpdateTsFile("none"), -1);
    Image("img", "x");
    EXPECT_EQ(FlashDevice::UpdateTsFile("img"), 0);
    EXPECT_EQ(FlashDevice::CompareTsFile("img"), 0);
}

class BootSplitTest : public SparseConversionTest {
protected:
    // The tool's two pauses of 1000 ms are waited in full here.
    BootSplitTest() { vrdn::platform::testing::SetTimeoutDivisor(1); }

    // Order matters: the tests index boot, recovery and the four split partitions by position.
    // Only the split ones carry addresses, and they have no file.
    std::vector<Descriptor> BootPartitions() {
        return {MakePartition("boot", "w", "boot.img"),
                MakePartition("recovery", "w", "recovery.img"),
                MakePartition("kernel", "w", "", "0x1000"),
                MakePartition("ramdisk", "w", "", "0x2000"),
                MakePartition("kernel-recovery", "w", "", "0x3000"),
                MakePartition("ramdisk-recovery", "w", "", "0x4000")};
    }
};

TEST_F(BootSplitTest, GenerateBootFilesWithTheToolOfTheProgramFolder) {
    Image("boot.img", "boot");
    FakeTool("boot_unpack");
    EXPECT_TRUE(FlashDevice::GenerateBootFiles("boot.img"));
    EXPECT_EQ(Read(ImagePath("boot.img_kernel")), "kernel of " + ImagePath("boot.img"));
    EXPECT_EQ(Read(ImagePath("boot.img_ramdisk")), "ramdisk of " + ImagePath("boot.img"));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(BootSplitTest, GenerateBootFilesWithoutTheTool) {
    Image("boot.img", "boot");
    EXPECT_FALSE(FlashDevice::GenerateBootFiles("boot.img"));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(Boxes()[0].ends_with("|boot_unpack is missing from the program folder")) << Boxes()[0];
}

TEST_F(BootSplitTest, CheckBootImageSplitsBootAndKeepsExistingRecoveryFiles) {
    Image("boot.img", "boot");
    Image("recovery.img", "recovery");
    Image("recovery.img_kernel", "k");
    Image("recovery.img_ramdisk", "r");
    FakeTool("boot_unpack");
    std::vector<Descriptor> partitions = BootPartitions();
    // Boot is split by the tool, while recovery already has both split files and is only pointed
    // at them.
    EXPECT_EQ(FlashDevice::CheckBootImage("", "", partitions), 0);
    EXPECT_STREQ(partitions[0].file, "") << "boot itself is no longer written";
    EXPECT_STREQ(partitions[1].file, "");
    EXPECT_STREQ(partitions[2].file, "boot.img_kernel");
    EXPECT_STREQ(partitions[3].file, "boot.img_ramdisk");
    EXPECT_STREQ(partitions[4].file, "recovery.img_kernel");
    EXPECT_STREQ(partitions[5].file, "recovery.img_ramdisk");
    EXPECT_TRUE(std::filesystem::exists(ImagePath("boot.img_ramdisk")));
    EXPECT_EQ(Read(ImagePath("recovery.img_kernel")), "k") << "not generated again";
}

TEST_F(BootSplitTest, CheckBootImageFailures) {
    std::vector<Descriptor> partitions = BootPartitions();
    // Dropping ramdisk-recovery leaves the set incomplete.
    partitions.pop_back();
    EXPECT_EQ(FlashDevice::CheckBootImage("", "", partitions), -1) << "a partition is missing";
    partitions = BootPartitions();
    EXPECT_EQ(FlashDevice::CheckBootImage("", "", partitions), -1) << "no boot image file";
    Image("boot.img", "boot");
    partitions = BootPartitions();
    EXPECT_EQ(FlashDevice::CheckBootImage("", "", partitions), -1) << "no tool to split it";
    // A boot partition with its own address is written as it is.
    partitions = BootPartitions();
    // Giving boot and recovery their own addresses makes CheckBootImage leave them whole even
    // without the tool: boot keeps its file and kernel gets none.
    partitions[0].SetField(Field::StartAddress, "0x0");
    partitions[1].SetField(Field::StartAddress, "0x0");
    EXPECT_EQ(FlashDevice::CheckBootImage("", "", partitions), 0);
    EXPECT_STREQ(partitions[0].file, "boot.img");
    EXPECT_STREQ(partitions[2].file, "");
}

} // namespace
} // namespace kestrant_test
