/*
 * Checks ImageInfo: paths built from the static sAppPath and sBaseFolder, and setters that turn
 * backslashes into slashes and refuse overlong text. Boot-ROM entries are found by name, with
 * their start text parsed into an address. Further cases cover deep copies and 64-bit file
 * lengths. GenCombineImage joins a file with a partition's image, and SecureImage searches the
 * preloader for the key file's bytes.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "kestrant/ImageInfo.h"
#include "vrdn/testing/TempDir.h"

namespace {

using Descriptor = ImageInfo::Descriptor;
using Field = Descriptor::Field;

// Each SetField is checked, so a refused field fails the test where the entry is built.
Descriptor Entry(const std::string &name, const std::string &file, const std::string &start = "") {
    Descriptor d{};
    EXPECT_TRUE(d.SetField(Field::Name, name));
    EXPECT_TRUE(d.SetField(Field::File, file));
    EXPECT_TRUE(d.SetField(Field::StartAddress, start));
    return d;
}

// The static folders are process-wide: each case sets them itself.
class ImageInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ImageInfo::sAppPath = "/opt/station";
        ImageInfo::sBaseFolder = "/data/img/P1";
    }
};

TEST_F(ImageInfoTest, FolderPaths) {
    ImageInfo info;
    // gpt.bin and _key sit in the base folder, while the variants path puts "variants/P1" beside
    // it: "/data/img/P1" gives "/data/img/variants/P1". A base with no parent folder, like "P1",
    // gives "".
    EXPECT_EQ(info.GetGptPath(), "/data/img/P1/gpt.bin");
    EXPECT_EQ(info.GetVariantsPath(), "/data/img/variants/P1");
    EXPECT_EQ(info.GetPublicKey(), "/data/img/P1/_key");
    ImageInfo::sBaseFolder = "C:\\img\\P1"; // a folder written by an older settings file
    EXPECT_EQ(info.GetVariantsPath(), "C:/img/variants/P1");
    ImageInfo::sBaseFolder = "P1";
    EXPECT_EQ(info.GetVariantsPath(), "");
}

TEST_F(ImageInfoTest, SettersNormaliseAndRefuseOverlongTexts) {
    ImageInfo info;
    EXPECT_TRUE(info.SetApImage("profiles\\full.xml"));
    EXPECT_EQ(info.GetApFullPath(), "profiles/full.xml");
    // The limit falls between 519 and 520 characters; a refused text leaves the previous path in
    // place.
    EXPECT_FALSE(info.SetApImage(std::string(520, 'a')));
    EXPECT_EQ(info.GetApFullPath(), "profiles/full.xml");
    EXPECT_TRUE(info.SetApImage(std::string(519, 'a')));

    EXPECT_TRUE(info.SetOTPImage("otp.bin"));
    // A relative OTP name is joined to sAppPath and an absolute one is kept. So the 510-character
    // name becomes 523 with "/opt/station/" and is refused.
    EXPECT_EQ(info.GetOTPImage(), "/opt/station/otp.bin");
    EXPECT_TRUE(info.SetOTPImage("/srv/otp.bin"));
    EXPECT_EQ(info.GetOTPImage(), "/srv/otp.bin");
    EXPECT_FALSE(info.SetOTPImage(std::string(510, 'o'))); // too long once under the program folder
    EXPECT_EQ(info.GetOTPImage(), "/srv/otp.bin");
    info.SetOTPImageAddress(0x1234);
    // The address setter leaves the getter at 0.
    EXPECT_EQ(info.GetOTPImageAddress(), 0u);

    EXPECT_TRUE(info.SetPostAction("12"));
    // Ten characters are refused and "12" stays.
    EXPECT_FALSE(info.SetPostAction("1234567890"));
    EXPECT_EQ(info.GetPostAction(), "12");
    EXPECT_TRUE(info.SetLanguage("lng\\english.lng"));
    EXPECT_EQ(info.GetLanguage(), "lng/english.lng");
}

// The address an entry's start text gives, or "refused".
std::string AddressOf(bool (ImageInfo::*getter)(uint32_t &, std::string &), ImageInfo &info) {
    // 0xDEAD marks an address the getter never wrote; on refusal the result carries the text the
    // getter returned.
    uint32_t address = 0xDEAD;
    std::string text;
    if (!(info.*getter)(address, text)) {
        return "refused " + text;
    }
    char shown[16];
    std::snprintf(shown, sizeof shown, "0x%x", address);
    return shown;
}

TEST_F(ImageInfoTest, BootRomEntriesAndAddresses) {
    ImageInfo info;
    EXPECT_EQ(info.GetUBoot(), "");
    // With no entries the u-boot file is empty and its address reads 0 without refusal.
    EXPECT_EQ(AddressOf(&ImageInfo::GetUBootAddress, info), "0x0");
    info.BootRomList() = {Entry("preflash_abi", "abi.bin", "0x1000"),
                          Entry("preflash_loader", "loader.bin", "0x123456789"),
                          Entry("my_preflash_u-boot", "uboot.bin", "8000")};
    EXPECT_EQ(info.GetPreloader(), "abi.bin");
    EXPECT_EQ(AddressOf(&ImageInfo::GetPreloaderAddress, info), "0x1000");
    EXPECT_EQ(info.GetDownloader(), "loader.bin");
    // "0x123456789" keeps its low 32 bits, 0x23456789, and "8000" without a prefix is read as hex
    // 0x8000. "my_preflash_u-boot" still counts as the u-boot entry.
    EXPECT_EQ(AddressOf(&ImageInfo::GetDownloaderAddress, info), "0x23456789"); // the low 32 bits
    EXPECT_EQ(info.GetUBoot(), "uboot.bin");
    EXPECT_EQ(AddressOf(&ImageInfo::GetUBootAddress, info), "0x8000");

    info.Parser().partitions = {Entry("boot", "boot.img"), Entry("tk_loader", "tk.bin"),
                                Entry("loader", "x")};
    // The TK preloader comes from "tk_loader", not from the "loader" partition.
    EXPECT_EQ(info.GetTKPreloader(), "tk.bin");
}

// An entry whose start names no number has no address: never address 0.
TEST_F(ImageInfoTest, AStartThatNamesNoNumberIsRefused) {
    // Unlike an empty list, an entry whose start is empty is refused, and "0x10000000000000000" is
    // 2^64 and does not fit.
    for (const char *start : {"-0x00200000", "0x12g4", "zz", "0x10000000000000000", ""}) {
        ImageInfo info;
        info.BootRomList() = {Entry("preflash_abi", "abi.bin", start),
                              Entry("preflash_loader", "loader.bin", start),
                              Entry("preflash_u-boot", "uboot.bin", start)};
        EXPECT_EQ(AddressOf(&ImageInfo::GetPreloaderAddress, info), std::string("refused ") + start);
        EXPECT_EQ(AddressOf(&ImageInfo::GetDownloaderAddress, info), std::string("refused ") + start);
        EXPECT_EQ(AddressOf(&ImageInfo::GetUBootAddress, info), std::string("refused ") + start);
    }
}

// Changing the copy's entry or clearing its partitions leaves the source as it was, and assignment
// gives the same independence.
TEST_F(ImageInfoTest, CopySharesNothing) {
    ImageInfo info;
    info.BootRomList() = {Entry("preflash_abi", "a")};
    info.Parser().partitions = {Entry("boot", "b")};
    ImageInfo copy(info);
    copy.BootRomList()[0].SetField(Field::File, "changed");
    copy.Parser().partitions.clear();
    EXPECT_EQ(info.GetPreloader(), "a");
    EXPECT_EQ(info.Parser().partitions.size(), 1u);
    ImageInfo assigned;
    assigned = info;
    info.BootRomList().clear();
    EXPECT_EQ(assigned.GetPreloader(), "a");
}

TEST_F(ImageInfoTest, FileLengthIs64Bit) {
    vrdn::testing::TempDir dir;
    const auto sparse = dir / "big.img";
    { std::ofstream out(sparse, std::ios::binary); }
    // 5 GiB plus 3 is 5368709123 bytes, past 32 bits, and a sparse file keeps that cheap.
    std::filesystem::resize_file(sparse, (uint64_t{5} << 30) + 3); // a 5 GiB sparse file
    EXPECT_EQ(ImageInfo::GetFileLength(sparse.string()), (uint64_t{5} << 30) + 3);
    // A missing file and a folder both give 0.
    EXPECT_EQ(ImageInfo::GetFileLength((dir / "missing").string()), 0u);
    EXPECT_EQ(ImageInfo::GetFileLength(dir.Path().string()), 0u);
    ImageInfo info;
    info.SetApImage(dir.WriteFile("p.xml", "12345").string());
    // The size comes from the file at the AP path, five bytes here.
    EXPECT_EQ(info.GetApXmlScriptSize(), 5u);
}

class CombineTest : public ImageInfoTest {
protected:
    void SetUp() override {
        ImageInfoTest::SetUp();
        // GenCombineImage works with relative names, so the current folder moves into the
        // temporary folder and TearDown moves it back.
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.Path());
    }
    void TearDown() override { std::filesystem::current_path(previous_); }
    vrdn::testing::TempDir dir_;
    std::filesystem::path previous_;
};

TEST_F(CombineTest, JoinsFileWithThePartitionsImage) {
    dir_.WriteFile("pre.bin", std::string(100, 'p'));
    dir_.WriteFile("sub/loader.img", std::string(50, 'l'));
    ImageInfo info;
    info.Parser().partitions = {Entry("LOADER", "sub/loader.img")};
    std::string file = "pre.bin";
    // The output is the caller's file name without extension, then "_" and the partition file's
    // stem: "pre.bin" with "sub/loader.img" gives "pre_loader". The partition name matches
    // regardless of case.
    EXPECT_EQ(info.GenCombineImage(file, "loader"), "pre_loader");
    EXPECT_EQ(file, "pre"); // the caller's text lost its extension
    // The joined file is the first file's bytes followed by the partition image's.
    EXPECT_EQ(vrdn::testing::TempDir::ReadFile(dir_ / "pre_loader"),
              std::string(100, 'p') + std::string(50, 'l'));
}

struct CombineCase {
    const char *label;
    size_t firstSize;
    size_t secondSize;
    const char *partition;
};

class CombineFailureTest : public CombineTest, public ::testing::WithParamInterface<CombineCase> {};

TEST_P(CombineFailureTest, GivesEmptyAndWritesNothing) {
    const CombineCase &c = GetParam();
    if (c.firstSize)
        dir_.WriteFile("a.bin", std::string(c.firstSize, 'a'));
    dir_.WriteFile("b.img", std::string(c.secondSize, 'b'));
    ImageInfo info;
    info.Parser().partitions = {Entry("second", "b.img")};
    std::string file = "a.bin";
    EXPECT_EQ(info.GenCombineImage(file, c.partition), "") << c.label;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "a_b")) << c.label;
}

// "beyond the buffer" has one byte more in the second file than the passing 0x40000 + 0x40000
// case, 0x80001 in all.
INSTANTIATE_TEST_SUITE_P(Cases, CombineFailureTest,
                         ::testing::Values(CombineCase{"no such partition", 10, 10, "third"},
                                           CombineCase{"missing first file", 0, 10, "second"},
                                           CombineCase{"empty second file", 10, 0, "second"},
                                           CombineCase{"beyond the buffer", 0x40000, 0x40001, "second"}));

TEST_F(CombineTest, AtTheBufferSizeStillCombines) {
    dir_.WriteFile("a.bin", std::string(0x40000, 'a'));
    dir_.WriteFile("b.img", std::string(0x40000, 'b'));
    ImageInfo info;
    info.Parser().partitions = {Entry("second", "b.img")};
    std::string file = "a.bin";
    EXPECT_EQ(info.GenCombineImage(file, "second"), "a_b");
    // 0x40000 + 0x40000 = 0x80000 bytes still joins into "a_b".
    EXPECT_EQ(ImageInfo::GetFileLength("a_b"), 0x80000u);
}

struct SecureCase {
    const char *label;
    std::string preloader;
    std::string key;
    bool expected;
};

class SecureImageTest : public ImageInfoTest, public ::testing::WithParamInterface<SecureCase> {};

TEST_P(SecureImageTest, FindsKeyAsOneRun) {
    vrdn::testing::TempDir dir;
    ImageInfo::sBaseFolder = dir.Path().string();
    ImageInfo info;
    info.BootRomList() = {Entry("preflash_abi", dir.WriteFile("pre.bin", GetParam().preloader).string())};
    // The key file is read from the base folder, set to this case's temporary folder.
    dir.WriteFile("_key", GetParam().key);
    EXPECT_EQ(info.SecureImage(), GetParam().expected) << GetParam().label;
}

// In "after a partial match" the key's first two bytes match at offset 0 and its third meets 1
// instead of 2, so the whole key is found starting at offset 1. "split" has a '-' between the
// key's bytes, and an empty key never matches.
INSTANTIATE_TEST_SUITE_P(Cases, SecureImageTest,
                         ::testing::Values(SecureCase{"after a partial match", std::string("\1\1\1\2", 4),
                                                      std::string("\1\1\2", 3), true},
                                           SecureCase{"absent", "abcdef", "xyz", false},
                                           SecureCase{"split", "ab-c", "abc", false},
                                           SecureCase{"empty key", "abc", "", false},
                                           SecureCase{"whole file", "key", "key", true}));

} // namespace
