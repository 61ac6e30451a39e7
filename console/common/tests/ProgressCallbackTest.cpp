#include <gtest/gtest.h>

#include "console/ProgressCallback.h"
#include "vrdn/testing/DescriptorCapture.h"

using vrdn::console::progressCallback;

TEST(ProgressCallbackTest, TurnsEveryFourthChunkAndStartsOverAfterABlock) {
    std::string text;
    {
        vrdn::testing::DescriptorCapture capture(1);
        for (int i = 0; i < 10; ++i) {
            progressCallback(0);
        }
        progressCallback(1);
        progressCallback(0);
        text = capture.Text();
    }
    EXPECT_EQ(text, "\b|\b/\b-\b. \b|");
}

TEST(ProgressCallbackTest, FifthMarkGoesBackToTheFirst) {
    std::string text;
    {
        vrdn::testing::DescriptorCapture capture(1);
        for (int i = 0; i < 17; ++i) {
            progressCallback(0);
        }
        text = capture.Text();
    }
    EXPECT_EQ(text, "\b|\b/\b-\b\\\b|");
}

TEST(ProgressCallbackTest, OnlyTheLowByteEndsABlock) {
    std::string text;
    {
        vrdn::testing::DescriptorCapture capture(1);
        progressCallback(0x100);
        progressCallback(0x101);
        text = capture.Text();
    }
    EXPECT_EQ(text, "\b|\b. ");
}
