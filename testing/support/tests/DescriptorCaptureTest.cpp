/*
 * Tests that DescriptorCapture takes text written to stdout, stderr or any descriptor through
 * stdio, iostreams and raw writes. The descriptor must refer to its old file again afterwards.
 * StderrCapture must take descriptor 2.
 */
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

#include "vrdn/testing/DescriptorCapture.h"
#include "vrdn/testing/StderrCapture.h"
#include "vrdn/testing/TempDir.h"

namespace {

using vrdn::testing::DescriptorCapture;

// Device and inode together identify the file behind a descriptor, so equal pairs mean the same
// file.
struct Identity {
    dev_t dev;
    ino_t ino;
};

Identity IdentityOf(int fd) {
    struct stat st {};
    EXPECT_EQ(fstat(fd, &st), 0);
    return {st.st_dev, st.st_ino};
}

void ExpectSameFile(int a, int b) {
    Identity x = IdentityOf(a), y = IdentityOf(b);
    EXPECT_EQ(x.dev, y.dev);
    EXPECT_EQ(x.ino, y.ino);
}

struct StandardCase {
    int fd;
    std::FILE *(*stdioStream)();
    std::ostream *stream;
};

const StandardCase kStandardCases[] = {
    {STDOUT_FILENO, [] { return stdout; }, &std::cout},
    {STDERR_FILENO, [] { return stderr; }, &std::cerr},
};

// Stdio (buffered for stdout), iostreams and raw writes all arrive, and the
// descriptor is the old file again afterwards.
TEST(DescriptorCapture, TakesEveryWayOfWritingToStdoutAndStderrAndRestores) {
    for (const StandardCase &c : kStandardCases) {
        // A duplicate of the original stream, compared with c.fd once the capture ends.
        int before = dup(c.fd);
        ASSERT_GE(before, 0);
        std::string first, second; // checked after the capture: a failure report may go to stdout
        {
            DescriptorCapture capture(c.fd);
            std::fputs("stdio ", c.stdioStream());
            *c.stream << "stream";
            first = capture.Text(); // takes what stdio still holds
            // The raw write goes straight to the descriptor; the second Text must hold it after
            // the earlier text.
            second = write(c.fd, " raw", 4) == 4 ? capture.Text() : "write failed";
        }
        EXPECT_EQ(first, "stdio stream") << c.fd;
        EXPECT_EQ(second, "stdio stream raw") << c.fd;
        ExpectSameFile(before, c.fd);
        close(before);
    }
}

TEST(DescriptorCapture, TakesAnyDescriptor) {
    vrdn::testing::TempDir dir;
    int fd = open((dir / "log").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    {
        DescriptorCapture capture(fd);
        ASSERT_EQ(write(fd, "captured", 8), 8);
        EXPECT_EQ(capture.Text(), "captured");
    }
    // After the capture the write lands at offset zero of the file, so none of the captured bytes
    // reached it.
    ASSERT_EQ(write(fd, "file", 4), 4);
    close(fd);
    EXPECT_EQ(vrdn::testing::TempDir::ReadFile(dir / "log"), "file");
    // A negative descriptor is refused with an exception.
    EXPECT_THROW(DescriptorCapture(-1), std::runtime_error);
}

TEST(StderrCapture, CapturesDescriptorTwo) {
    vrdn::testing::StderrCapture capture;
    std::fputs("to stderr", stderr);
    EXPECT_EQ(capture.Text(), "to stderr");
}

} // namespace
