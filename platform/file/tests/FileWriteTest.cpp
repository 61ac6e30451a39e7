/*
 * Tests WriteAll and ReplaceFile. WriteAll is pushed through a pipe while a timer raises SIGALRM
 * often, so its writes come back short or interrupted. It is also checked against descriptors that
 * take no bytes. ReplaceFile is checked for contents, permission bits and failure cases, and
 * EntriesIn counts the folder to show that no temporary file is left behind. Interrupter only acts
 * between its construction and destruction, so each test scopes it or restores any process-wide
 * setting (umask, rlimit, signal action) before its checks run.
 */
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

#include "vrdn/platform/file.h"
#include "vrdn/testing/TempDir.h"

using vrdn::platform::ReplaceFile;
using vrdn::platform::WriteAll;
using vrdn::testing::TempDir;

namespace {

// Counts the alarms handled, so the pipe test can show that interrupts really happened during the
// write.
std::atomic<int> gAlarms{0};
void CountAlarm(int) { gAlarms.fetch_add(1); }

// Interrupts the calling process every few hundred microseconds, without
// restarting system calls, so blocked writes come back short or with EINTR.
class Interrupter {
public:
    Interrupter() {
        // Value-initialised, so sa_flags is zero and SA_RESTART is not set: a blocked write
        // returns EINTR or a short count instead of being resumed.
        struct sigaction act {};
        act.sa_handler = CountAlarm;
        sigemptyset(&act.sa_mask);
        sigaction(SIGALRM, &act, &old_);
        // Both the first expiry and the interval are 0 s 300 µs.
        itimerval every{{0, 300}, {0, 300}};
        setitimer(ITIMER_REAL, &every, nullptr);
    }
    // The timer is stopped before the old action comes back, so no further alarm meets a restored
    // default action, which would end the process.
    ~Interrupter() {
        itimerval off{};
        setitimer(ITIMER_REAL, &off, nullptr);
        sigaction(SIGALRM, &old_, nullptr);
    }

private:
    struct sigaction old_ {};
};

// Byte i is i * 7 + i / 251 cut to a char. The i / 251 term keeps the pattern from repeating every
// 256 bytes, so a chunk that is duplicated or out of order shows up. For example, i = 251 gives
// 1758, stored as 222.
std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

// Counts the folder's entries, so a test can prove that no temporary file was left.
size_t EntriesIn(const std::filesystem::path &dir) {
    size_t entries = 0;
    for ([[maybe_unused]] auto &e : std::filesystem::directory_iterator(dir))
        ++entries;
    return entries;
}

mode_t ModeOf(const std::filesystem::path &file) {
    struct stat st {};
    EXPECT_EQ(stat(file.c_str(), &st), 0);
    // Keeps the permission, setuid, setgid and sticky bits and drops the file type bits.
    return st.st_mode & 07777;
}

} // namespace

// A slow reader on a pipe plus signals make the writes come back short or
// interrupted; every byte must still arrive once and in order.
TEST(WriteAll, ShortAndInterruptedWritesDeliverEveryByte) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // 4 << 20 is 4 MiB, much more than a pipe holds, so the writer blocks and gets interrupted
    // again and again.
    const std::string bytes = Pattern(4 << 20);
    std::string got;
    std::thread reader([&] {
        char piece[1000];
        ssize_t n;
        // Only end-of-file returns 0, and that comes after the close below; a -1 return (for
        // example EINTR from the alarms) is skipped and the read is tried again.
        while ((n = read(fds[0], piece, sizeof piece)) != 0) {
            if (n > 0)
                got.append(piece, static_cast<size_t>(n));
        }
    });
    bool ok;
    {
        // Scoped so the timer is off before the pipe is closed and the reader joined.
        Interrupter interrupt;
        ok = WriteAll(fds[1], bytes);
    }
    // Closing the write end gives the reader end-of-file; without it, join would block forever.
    close(fds[1]);
    reader.join();
    close(fds[0]);
    EXPECT_TRUE(ok);
    EXPECT_GT(gAlarms.load(), 0);
    EXPECT_EQ(got.size(), bytes.size());
    // Compared as a bool so that a failure does not print two 4 MiB strings.
    EXPECT_TRUE(got == bytes);
}

TEST(WriteAll, ReportsDescriptorsThatTakeNoBytes) {
    TempDir dir;
    auto file = dir.WriteFile("r.txt", "old");
    // A read-only descriptor, so the write fails with EBADF.
    int readOnly = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(readOnly, 0);
    EXPECT_FALSE(WriteAll(readOnly, "x"));
    EXPECT_EQ(errno, EBADF);
    close(readOnly);
    EXPECT_FALSE(WriteAll(-1, "x"));
    // An empty buffer never touches the descriptor, so even -1 succeeds.
    EXPECT_TRUE(WriteAll(-1, "")); // nothing to write is no failure
    EXPECT_EQ(TempDir::ReadFile(file), "old");
}

TEST(ReplaceFile, WritesNewAndReplacesOldFiles) {
    TempDir dir;
    // Built with an explicit length so the embedded NUL is part of the contents.
    ASSERT_TRUE(ReplaceFile(dir / "new.bin", std::string("a\0b", 3)));
    EXPECT_EQ(TempDir::ReadFile(dir / "new.bin"), std::string("a\0b", 3));
    auto old = dir.WriteFile("old.bin", "a much longer old text");
    ASSERT_TRUE(ReplaceFile(old, "short"));
    EXPECT_EQ(TempDir::ReadFile(old), "short");
    ASSERT_TRUE(ReplaceFile(old, ""));
    EXPECT_EQ(TempDir::ReadFile(old), "");
    // Only new.bin and old.bin remain; no temporary file is left.
    EXPECT_EQ(EntriesIn(dir.Path()), 2u);
}

TEST(ReplaceFile, KeepsTheModeOfAnOldFileAndTakesTheUmaskForANewOne) {
    TempDir dir;
    auto old = dir.WriteFile("old.txt", "1");
    ASSERT_EQ(chmod(old.c_str(), 0604), 0);
    ASSERT_TRUE(ReplaceFile(old, "2"));
    EXPECT_EQ(ModeOf(old), 0604u);

    // Umask 027 narrows 0666 to 0640. It is restored before the assertion, so a failure cannot
    // leave it changed.
    mode_t before = umask(027);
    bool ok = ReplaceFile(dir / "new.txt", "n");
    umask(before);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ModeOf(dir / "new.txt"), 0640u);
}

TEST(ReplaceFile, GivenModeWins) {
    TempDir dir;
    auto old = dir.WriteFile("old.txt", "1");
    ASSERT_EQ(chmod(old.c_str(), 0644), 0);
    ASSERT_TRUE(ReplaceFile(old, "2", 0600));
    EXPECT_EQ(ModeOf(old), 0600u);
    EXPECT_EQ(TempDir::ReadFile(old), "2");
}

TEST(ReplaceFile, FailureLeavesTheTargetAndNoTemporaryFile) {
    TempDir dir;
    // A folder with something in it cannot be renamed over.
    dir.WriteFile("folder/inside", "x");
    // A rename over a folder that is not empty fails, and the folder keeps its file.
    EXPECT_FALSE(ReplaceFile(dir / "folder", "new"));
    EXPECT_EQ(TempDir::ReadFile(dir / "folder/inside"), "x");
    // No folder to put the temporary file in.
    EXPECT_FALSE(ReplaceFile(dir / "missing" / "a.txt", "new"));
    // Only "folder" remains, so neither failure left a temporary file.
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

// A write that fails half way (here: beyond the file size limit) must not
// cost the old contents.
TEST(ReplaceFile, FailedWriteLeavesTheOldContents) {
    TempDir dir;
    auto old = dir.WriteFile("old.txt", "old contents");
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // SIGXFSZ is ignored so that going past the limit fails the write instead of ending the
    // process.
    auto oldSignal = signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // Four bytes is shorter than the new text, so the write to the temporary file fails part way.
    small.rlim_cur = 4;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool ok = ReplaceFile(old, "a text longer than the limit");
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, oldSignal);
    EXPECT_FALSE(ok);
    EXPECT_EQ(TempDir::ReadFile(old), "old contents");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}
