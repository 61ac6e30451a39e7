// ProfileWriter and ImagePath.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "kestrant/ImagePath.h"
#include "kestrant/ProfileWriter.h"
#include "vrdn/testing/TempDir.h"

namespace {

// Checks the typed round trips: a negative integer comes back as written, missing keys return the
// given default, and a 300-character string reads back cut to kMaxStringLength characters.
TEST(ProfileWriterTest, TypedValues) {
    vrdn::testing::TempDir dir;
    const std::string file = (dir / "PortSettings.ini").string();
    EXPECT_TRUE(ProfileWriter::WriteInteger("DIAG1", "PORT", -12, file));
    EXPECT_EQ(ProfileWriter::ReadInteger("DIAG1", "PORT", 5, file), -12);
    EXPECT_EQ(ProfileWriter::ReadInteger("DIAG1", "MISSING", 5, file), 5);
    EXPECT_TRUE(ProfileWriter::WriteString("Path", "Image", "C:\\img", file));
    EXPECT_EQ(ProfileWriter::ReadString("Path", "Image", "", file),
              "C:\\img"); // stored values come back as they are
    EXPECT_EQ(ProfileWriter::ReadString("Path", "None", "def", file), "def");
    EXPECT_TRUE(ProfileWriter::WriteString("Path", "Long", std::string(300, 'x'), file));
    EXPECT_EQ(ProfileWriter::ReadString("Path", "Long", "", file).size(), ProfileWriter::kMaxStringLength);
}

struct BooleanCase {
    const char *stored; // null: key missing
    bool defaultValue;
    bool expected;
};

class ReadBooleanTest : public ::testing::TestWithParam<BooleanCase> {};

// Only "True" and "true" read as true; "TRUE" and "1" read as false even when the default is true,
// and a missing key returns the default.
TEST_P(ReadBooleanTest, OnlyTrueInTwoSpellings) {
    vrdn::testing::TempDir dir;
    const std::string file = (dir / "s.ini").string();
    if (GetParam().stored) {
        ProfileWriter::WriteString("S", "K", GetParam().stored, file);
    }
    EXPECT_EQ(ProfileWriter::ReadBoolean("S", "K", GetParam().defaultValue, file), GetParam().expected);
}

// A null stored value means nothing is written first, so those two cases test the default alone.
INSTANTIATE_TEST_SUITE_P(Cases, ReadBooleanTest,
                         ::testing::Values(BooleanCase{"True", false, true}, BooleanCase{"true", false, true},
                                           BooleanCase{"TRUE", true, false}, BooleanCase{"1", true, false},
                                           BooleanCase{nullptr, true, true},
                                           BooleanCase{nullptr, false, false}));

// A true value is stored as the text "True", and writing false over it makes ReadBoolean return
// false even with a true default.
TEST(ProfileWriterTest, WriteBooleanRoundTrips) {
    vrdn::testing::TempDir dir;
    const std::string file = (dir / "s.ini").string();
    ProfileWriter::WriteBoolean("S", "K", true, file);
    EXPECT_EQ(ProfileWriter::ReadString("S", "K", "", file), "True");
    ProfileWriter::WriteBoolean("S", "K", false, file);
    EXPECT_FALSE(ProfileWriter::ReadBoolean("S", "K", true, file));
}

// The text after the last slash is dropped, backslashes come back as forward slashes, a trailing
// slash leaves the folder itself and a name with no slash gives an empty string.
TEST(ImagePathTest, PathBeforeTheLastSlash) {
    EXPECT_EQ(ImagePath::GetPathFromFilePath("/a/b/c.xml"), "/a/b");
    EXPECT_EQ(ImagePath::GetPathFromFilePath("/a/b/"), "/a/b");
    EXPECT_EQ(ImagePath::GetPathFromFilePath("a\\b\\c"), "a/b");
    EXPECT_EQ(ImagePath::GetPathFromFilePath("file"), "");
}

// An empty or missing folder returns false; the working folder is compared in canonical form and
// then set back so later tests are not run from the temporary folder.
TEST(ImagePathTest, ChangesTheCurrentFolder) {
    vrdn::testing::TempDir dir;
    const auto previous = std::filesystem::current_path();
    std::filesystem::create_directories(dir / "img");
    EXPECT_FALSE(ImagePath::SetCurrectDirectory(""));
    EXPECT_FALSE(ImagePath::SetCurrectDirectory((dir / "missing").string()));
    EXPECT_TRUE(ImagePath::SetCurrectDirectory((dir / "img").string()));
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir / "img"));
    std::filesystem::current_path(previous);
}

} // namespace
