// Backup folder, partition names as file names, dated read-back names.

#include <sys/stat.h>

#include "BackupNames.h"
#include "PartitionFixture.h"

namespace kestrant_test {
namespace {

// Dots and dashes inside a name are accepted. Rejected are the empty name, any '/' or '\\', "..",
// ".." anywhere inside a name, and an embedded NUL.
TEST(SafeFileName, OnlyNamesThatStayInsideTheFolder) {
    for (const char *name : {"nvdata", "rpmb_imei", "a.b", "x-y_z"}) {
        EXPECT_TRUE(kestrant::IsSafeFileName(name)) << name;
    }
    // The NUL case is built with an explicit length of 3; a plain literal would stop at the NUL
    // and test "a".
    for (const std::string &name :
         {std::string(), std::string("../x"), std::string("a/b"), std::string("a\\b"), std::string(".."),
          std::string("a..b"), std::string("a\0b", 3)}) {
        EXPECT_FALSE(kestrant::IsSafeFileName(name)) << name;
    }
}

class DatedNames : public ::testing::Test {
protected:
    // The working folder is switched to the temp folder, since the names returned change with the
    // files there. It is restored in the destructor, falling back to "/" if getcwd failed.
    DatedNames() {
        char cwd[4096];
        old_ = ::getcwd(cwd, sizeof cwd) ? cwd : "/";
        EXPECT_EQ(::chdir(dir_.Path().c_str()), 0);
        // tm_mon counts from 0, so January prints as "01" in the MMDD_HHMMSS part, "0102_030405".
        time_.tm_mon = 0; // January
        time_.tm_mday = 2;
        time_.tm_hour = 3;
        time_.tm_min = 4;
        time_.tm_sec = 5;
    }
    ~DatedNames() override { EXPECT_EQ(::chdir(old_.c_str()), 0); }
    vrdn::testing::TempDir dir_;
    std::string old_;
    std::tm time_{};
};

TEST_F(DatedNames, FreeNameThenDotOneThenDotTwo) {
    EXPECT_EQ(kestrant::DatedReadBackName("logs", time_), "logs_0102_030405.bak");
    dir_.WriteFile("logs_0102_030405.bak", "first");
    EXPECT_EQ(kestrant::DatedReadBackName("logs", time_), "logs_0102_030405.bak.1");
    dir_.WriteFile("logs_0102_030405.bak.1", "second");
    EXPECT_EQ(kestrant::DatedReadBackName("logs", time_), "logs_0102_030405.bak.2")
        << "a third read in one second never appends to the second's file";
}

mode_t ModeOf(const std::filesystem::path &path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    // Masks off the file-type bits and keeps the permission, setuid, setgid and sticky bits.
    return info.st_mode & 07777;
}

TEST(BackupFolder, MadeWithParentsAndMode0700) {
    vrdn::testing::TempDir dir;
    const std::filesystem::path folder = dir / "a" / "b" / "Diag3";
    EXPECT_TRUE(kestrant::CreateBackupFolder(folder.string()));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // All three missing levels are created, and the last gets exactly 0700.
    EXPECT_EQ(ModeOf(folder), 0700u);
}

TEST(BackupFolder, AnExistingFolderKeepsItsMode) {
    vrdn::testing::TempDir dir;
    const std::filesystem::path folder = dir / "Diag4";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    // mkdir's mode is reduced by the umask, so chmod sets 0755 for certain before the call is
    // checked to leave it alone.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    EXPECT_TRUE(kestrant::CreateBackupFolder(folder.string()));
    EXPECT_EQ(ModeOf(folder), 0755u);
}

// A path through a regular file, a regular file of the folder's name, and an empty path all give
// false.
TEST(BackupFolder, NotCreatableBehindAFileOrWhenAFileHasItsName) {
    vrdn::testing::TempDir dir;
    dir.WriteFile("file", "x");
    EXPECT_FALSE(kestrant::CreateBackupFolder((dir / "file" / "Diag3").string()));
    dir.WriteFile("Diag5", "x");
    EXPECT_FALSE(kestrant::CreateBackupFolder((dir / "Diag5").string()));
    EXPECT_FALSE(kestrant::CreateBackupFolder(""));
}

} // namespace
} // namespace kestrant_test
