/*
 * Tests that StderrCapture takes raw, stdio and iostream writes to descriptor 2, and that
 * descriptor 2 refers to the original file afterwards.
 */
#include <cstdio>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

#include "vrdn/testing/StderrCapture.h"

namespace {

TEST(StderrCapture, TakesEveryWayOfWritingAndRestores) {
    // A duplicate of the original stderr, kept to compare device and inode afterwards.
    int before = dup(STDERR_FILENO);
    ASSERT_GE(before, 0);
    {
        vrdn::testing::StderrCapture capture;
        ASSERT_EQ(write(STDERR_FILENO, "raw ", 4), 4);
        std::fputs("stdio ", stderr);
        std::cerr << "stream";
        EXPECT_EQ(capture.Text(), "raw stdio stream");
    }
    // Descriptor 2 is the same file again.
    struct stat a {
    }, b{};
    ASSERT_EQ(fstat(before, &a), 0);
    ASSERT_EQ(fstat(STDERR_FILENO, &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino);
    EXPECT_EQ(a.st_dev, b.st_dev);
    close(before);
}

} // namespace
