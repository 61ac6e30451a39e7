// Image preparation at "Start" against real files in a temp image tree.

#include <functional>
#include <sys/stat.h>

#include "PartitionFixture.h"

namespace kestrant_test {
namespace {

class ImagePreparationTest : public ImageTreeTest {
protected:
    // gpt.bin with boot, system and cache; boot.img of 1000 bytes.
    void StandardTree() {
        // Sectors are 512 bytes. boot's start 0x800 gives 0x100000, and its 0x800 sectors also
        // give a size of 0x100000.
        GptImage gpt;
        gpt.partitions = {{"boot", 0x800, 0xFFF}, {"system", 0x1000, 0x1FFF}, {"cache", 0x2000, 0x2FFF}};
        Gpt(gpt);
        gptLength_ = gpt.Bytes().size();
        Image("boot.img", Bytes(1000, 1));
        // The variants line maps "boot" to boot.img and gives no address.
        Variants("image[boot]path=boot.img=\n");
    }
    uint64_t gptLength_ = 0;
};

// Only entries with ops "w" count: gpt.bin, boot's 1000 bytes, and the rpmb_imei value entry,
// whose 1022 bytes are not the length of its 15 characters. oem, logs and cache add nothing, and
// the missing cache.img raises no box.
TEST_F(ImagePreparationTest, TotalOfTheFilesToBeWritten) {
    StandardTree();
    Profile(R"(<partition name="gpt" ops="w" file="gpt.bin"/>
<partition name="boot" ops="w" file="boot.img"/>
<partition name="rpmb_imei" ops="w" value="490154203237518"/>
<partition name="oem" file="wipe"/>
<partition name="logs" start="0x1000" size="0x10" ops="r"/>
<partition name="cache" file="cache.img"/>
)");
    EXPECT_EQ(Prepare(), gptLength_ + 1000 + 1022);
    EXPECT_TRUE(Boxes().empty());
    ASSERT_NE(Partition("boot"), nullptr);
    EXPECT_STREQ(Partition("boot")->startAddress, "0x100000");
    EXPECT_STREQ(Partition("boot")->size, "0x100000");
    EXPECT_STREQ(Partition("gpt")->startAddress, "0x0");
    // gpt starts at 0 and its size is gpt.bin's length in lowercase hex.
    EXPECT_EQ(
        Partition("gpt")->size, "0x" + [&] {
            char hex[32];
            std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(gptLength_));
            return std::string(hex);
        }());
}

// "-wp" turns the whole-phone clean on and clears the CleanPhone flag set just before. "-fb" gives
// boot mode 3. The second Prepare with "-c" gives the reverse flags and mode 1, so each Prepare
// sets the flags again from the options.
TEST_F(ImagePreparationTest, OptionsSetTheEraseFlagsAndTheBootMode) {
    StandardTree();
    Profile(R"(<partition name="boot" ops="w" file="boot.img"/>
)",
            "-wp -fb");
    imageInfo_.CleanPhone(true);
    EXPECT_EQ(Prepare(), 1000u);
    EXPECT_TRUE(imageInfo_.CleanWholePhone());
    EXPECT_FALSE(imageInfo_.CleanPhone());
    EXPECT_EQ(imageInfo_.GetBootMode(), 3);

    Profile(R"(<partition name="boot" ops="w" file="boot.img"/>
)",
            "-c");
    EXPECT_EQ(Prepare(), 1000u);
    EXPECT_FALSE(imageInfo_.CleanWholePhone());
    EXPECT_TRUE(imageInfo_.CleanPhone());
    EXPECT_EQ(imageInfo_.GetBootMode(), 1);
}

TEST_F(ImagePreparationTest, VariantsFillTheBootRomListAndThePartitions) {
    StandardTree();
    Image("pre/abi.bin", Bytes(100, 2));
    Image("pre/ld.bin", Bytes(64, 3));
    Image("sub/loader.img", Bytes(50, 4));
    Image("boot_v2.img", Bytes(700, 5));
    // The backslash in "pre\\abi.bin" comes back as "pre/abi.bin". The blank and nameless lines
    // are skipped. The two preflash_ entries go to the boot-ROM list in order, "image[boot]"
    // replaces boot.img with boot_v2.img, and "cmd[oem]" adds a partition whose file is the text.
    Variants("image[preflash_abi]path=pre\\abi.bin=0x8000+\n"
             "\n"
             "image[preflash_loader]path=pre/ld.bin=0x10000+loader\n"
             "a comment without a name\n"
             "image[boot]path=boot_v2.img=\n"
             "cmd[oem]text=wipe data=\n");
    Profile(R"(<partition name="boot" ops="w" file="boot.img"/>
<partition name="loader" ops="w" start="0x0" file="sub/loader.img"/>
)");
    // boot_v2.img's 700 bytes plus loader's 50; the boot-ROM files are not counted.
    EXPECT_EQ(Prepare(), 700u + 50u);
    // The message after << is evaluated only when the check fails, so Boxes()[0] is read only when
    // there is a box.
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];

    const std::vector<Descriptor> &list = imageInfo_.BootRomList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_STREQ(list[0].name, "preflash_abi");
    EXPECT_STREQ(list[0].file, "pre/abi.bin");
    EXPECT_STREQ(list[0].startAddress, "0x8000");
    EXPECT_STREQ(list[0].append, "");
    uint32_t address = 0;
    std::string start;
    // The preloader address comes from the first boot-ROM entry's "0x8000".
    EXPECT_TRUE(imageInfo_.GetPreloaderAddress(address, start));
    EXPECT_EQ(address, 0x8000u);
    // The loader entry now names the combined image, the boot-ROM list's
    // file followed by the partition's.
    EXPECT_STREQ(list[1].file, "pre/ld_loader");
    EXPECT_EQ(Read(ImagePath("pre/ld_loader")), Bytes(64, 3) + Bytes(50, 4));

    EXPECT_STREQ(Partition("boot")->file, "boot_v2.img");
    const Descriptor *command = Partition("oem");
    ASSERT_NE(command, nullptr);
    EXPECT_STREQ(command->file, "wipe data");
    EXPECT_EQ(command, &imageInfo_.Parser().partitions.back()) << "the command is appended";
}

// A partition to append is named, not given as a path; it must stand for an
// image file in the image folder. A command's text or a value read as a path
// could lead out of the folder, and nothing outside it goes into a combined
// image.
TEST_F(ImagePreparationTest, AnAppendedPartitionMustBeAnImageOfTheFolder) {
    StandardTree();
    const std::string outside = dir_.WriteFile("P/secret.bin", "secret").string();
    Image("pre/ld.bin", Bytes(64, 3));
    // A folder named by a single quote exists in the image folder. A path beginning with a quote
    // can then pass through it, so a refusal cannot come from that path being absent.
    std::filesystem::create_directory(imageFolder_ / "\"");
    Profile("<partition name=\"boot\" ops=\"w\" file=\"boot.img\"/>\n"
            "<partition name=\"oem\" file=\"" +
            outside +
            "\"/>\n"
            "<partition name=\"rpmb_imei\" ops=\"w\" value=\"/../../secret.bin\"/>\n");
    // "OEM" names the entry whose file is the path outside the folder, and "rpmb_imei" the entry
    // with a value. Both are refused with the file's box, and no combined file is made.
    for (const std::string named : {"OEM", "rpmb_imei"}) {
        Variants("image[preflash_loader]path=pre/ld.bin=0x10000+" + named + "\n");
        EXPECT_EQ(Prepare(), 0u) << named;
        ASSERT_FALSE(Boxes().empty()) << named;
        EXPECT_EQ(Boxes().back(), Box("preflash_loader \"pre/ld.bin\" " + Text(0x12000014))) << named;
        EXPECT_FALSE(std::filesystem::exists(ImagePath("pre/ld_secret"))) << named;
    }
    // An image of the folder is still appended.
    Variants("image[preflash_loader]path=pre/ld.bin=0x10000+boot\n");
    // The rpmb_imei value still adds its 1022 bytes, and pre/ld_boot holds the 64 boot-ROM bytes
    // followed by boot.img.
    EXPECT_EQ(Prepare(), 1000u + 1022u);
    EXPECT_EQ(Read(ImagePath("pre/ld_boot")), Bytes(64, 3) + Bytes(1000, 1));
}

// The combined boot-ROM image is made in the image folder: a link of its name
// never leads the write to a file outside, and a folder or a pipe of that
// name is no file to write. The preparation fails with its box.
TEST_F(ImagePreparationTest, TheCombinedImageIsNeverWrittenThroughAnotherKindOfName) {
    StandardTree();
    Image("pre/ld.bin", Bytes(64, 3));
    Profile("<partition name=\"boot\" ops=\"w\" file=\"boot.img\"/>\n");
    Variants("image[preflash_loader]path=pre/ld.bin=0x10000+boot\n");
    const std::string outside = dir_.WriteFile("outside.bin", "keep me").string();
    const std::string combined = ImagePath("pre/ld_boot");
    // Each kind of non-file is put at the combined name in turn and removed again after its round,
    // so the next kind starts clean.
    const std::vector<std::pair<std::string, std::function<void()>>> kinds = {
        {"link", [&] { std::filesystem::create_symlink(outside, combined); }},
        {"dangling link", [&] { std::filesystem::create_symlink(dir_ / "made-outside", combined); }},
        {"folder", [&] { std::filesystem::create_directory(combined); }},
        {"pipe", [&] { ASSERT_EQ(::mkfifo(combined.c_str(), 0600), 0); }},
    };
    for (const auto &[kind, make] : kinds) {
        make();
        const size_t boxes = Boxes().size();
        EXPECT_EQ(Prepare(), 0u) << kind;
        EXPECT_EQ(Boxes().size(), boxes + 1) << kind;
        EXPECT_EQ(Boxes().empty() ? "" : Boxes().back(),
                  Box("preflash_loader \"pre/ld.bin\" " + Text(0x12000014)))
            << kind;
        EXPECT_EQ(Read(outside), "keep me") << kind;
        // The dangling link's target must not be created by the write.
        EXPECT_FALSE(std::filesystem::exists(dir_ / "made-outside")) << kind;
        std::filesystem::remove(combined);
    }
    // A regular file of that name is replaced; a second name of it outside keeps its bytes.
    std::filesystem::create_hard_link(outside, combined);
    EXPECT_EQ(Prepare(), 1000u);
    EXPECT_EQ(Read(combined), Bytes(64, 3) + Bytes(1000, 1));
    EXPECT_EQ(Read(outside), "keep me");
}

// A boot-ROM image from the variants file is always a file: one that begins
// with a quote is no value and is held to the image folder like any other.
TEST_F(ImagePreparationTest, ABootRomFileBeginningWithAQuoteStaysInTheFolder) {
    StandardTree();
    dir_.WriteFile("P/secret.bin", "secret");
    std::filesystem::create_directory(imageFolder_ / "\"");
    Profile("<partition name=\"boot\" ops=\"w\" file=\"boot.img\"/>\n");
    // With no append and with "boot" the result is the same: 0, the box quoting the file with its
    // leading quote, and no P/secret_boot.
    for (const std::string append : {"", "boot"}) {
        Variants("image[preflash_a]path=\"/../../secret.bin=0x0+" + append + "\n");
        EXPECT_EQ(Prepare(), 0u) << append;
        ASSERT_FALSE(Boxes().empty()) << append;
        EXPECT_EQ(Boxes().back(), Box("preflash_a \"\"/../../secret.bin\" " + Text(0x12000014))) << append;
        EXPECT_FALSE(std::filesystem::exists(dir_ / "P" / "secret_boot")) << append;
    }
}

// Sectors times 512 in 64 bits. big: 0x1000000 × 0x200 = 0x200000000. high: 0x900000000 × 0x200 =
// 0x120000000000, and 8 sectors give 0x1000. empty, whose last is first − 1, starts at 0x22 ×
// 0x200 = 0x4400 with size 0. inverted also gets 0.
TEST_F(ImagePreparationTest, GptStartsAndSizesIn64Bits) {
    GptImage gpt;
    gpt.partitions = {{"empty", 0x22, 0x21},
                      {"big", 0x1000000, 0x1FFFFFF},
                      {"high", 0x900000000, 0x900000007},
                      {"inverted", 0x100, 0x10}};
    Gpt(gpt);
    Variants("x[big]=big.img=\n");
    Image("big.img", "b");
    Profile(R"(<partition name="empty" ops="w" file="big.img"/>
<partition name="big" ops="w" file="big.img"/>
<partition name="high" ops="w" file="big.img"/>
<partition name="inverted" ops="w" file="big.img"/>
)");
    // Four "w" partitions, each on the 1-byte big.img.
    EXPECT_EQ(Prepare(), 4u);
    EXPECT_STREQ(Partition("empty")->startAddress, "0x4400");
    EXPECT_STREQ(Partition("empty")->size, "0x0");
    EXPECT_STREQ(Partition("big")->startAddress, "0x200000000");
    EXPECT_STREQ(Partition("big")->size, "0x200000000");
    EXPECT_STREQ(Partition("high")->startAddress, "0x120000000000");
    EXPECT_STREQ(Partition("high")->size, "0x1000");
    EXPECT_STREQ(Partition("inverted")->size, "0x0") << "never a wrapped size";
}

// The first "boot" takes the GPT start 0x10 × 512 = 0x2000. The second keeps its own "0x7" and,
// with empty ops, adds nothing to the total of 5.
TEST_F(ImagePreparationTest, OnlyTheFirstPartitionOfANameTakesTheGptValues) {
    GptImage gpt;
    gpt.partitions = {{"boot", 0x10, 0x1F}};
    Gpt(gpt);
    Variants("x[boot]=boot.img=\n");
    Image("boot.img", "12345");
    Profile(R"(<partition name="boot" ops="w" file="boot.img"/>
<partition name="boot" ops="" file="boot.img" start="0x7"/>
)");
    EXPECT_EQ(Prepare(), 5u);
    EXPECT_STREQ(imageInfo_.Parser().partitions[0].startAddress, "0x2000");
    EXPECT_STREQ(imageInfo_.Parser().partitions[1].startAddress, "0x7");
}

struct DamagedGpt {
    const char *what;
    bool headerCrc;
    bool entryCrc;
};

class DamagedGptTest : public ImagePreparationTest, public ::testing::WithParamInterface<DamagedGpt> {};

// A GPT with a bad header CRC or a bad entry CRC ends the preparation with 0 and no box.
TEST_P(DamagedGptTest, TotalZeroWithoutABox) {
    GptImage gpt;
    gpt.partitions = {{"boot", 0x800, 0xFFF}};
    gpt.wrongHeaderCrc = GetParam().headerCrc;
    gpt.wrongEntryCrc = GetParam().entryCrc;
    Gpt(gpt);
    Image("boot.img", "x");
    Variants("x[boot]=boot.img=\n");
    Profile(R"(<partition name="boot" ops="w" file="boot.img"/>
)");
    EXPECT_EQ(Prepare(), 0u);
    EXPECT_TRUE(Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedGptTest,
                         ::testing::Values(DamagedGpt{"header", true, false},
                                           DamagedGpt{"entries", false, true}),
                         [](const auto &info) { return std::string(info.param.what); });

// A missing variants file, one with only blank lines, and a missing gpt.bin each give 0 silently.
// A base folder without a slash makes GetFileFromVariants fail.
TEST_F(ImagePreparationTest, MissingVariantsOrGptGiveZeroWithoutABox) {
    Profile(R"(<partition name="boot" ops="w" file="boot.img" start="0x0"/>
)");
    Image("boot.img", "x");
    EXPECT_EQ(Prepare(), 0u) << "no variants file";
    Variants("\n\r\n");
    EXPECT_EQ(Prepare(), 0u) << "a variants file without a line";
    Variants("x[boot]=boot.img=\n");
    EXPECT_EQ(Prepare(), 0u) << "no gpt.bin";
    EXPECT_TRUE(Boxes().empty());
    ImageInfo::sBaseFolder = "noslash";
    EXPECT_FALSE(FlashDevice::GetFileFromVariants(&imageInfo_));
}

// box is the expected text of the one box shown: title and message joined by '|'.
struct BoxCase {
    const char *what;
    const char *partitions;
    const char *variants;
    std::string box;
};

class PreparationBoxTest : public ImagePreparationTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(PreparationBoxTest, ShowsItsBoxAndGivesZero) {
    GptImage gpt;
    gpt.partitions = {{"boot", 0x800, 0xFFF}};
    Gpt(gpt);
    Image("boot.img", "x");
    Variants(GetParam().variants);
    Profile(GetParam().partitions);
    EXPECT_EQ(Prepare(), 0u);
    // Exactly one box is shown for each case.
    EXPECT_EQ(Boxes(), std::vector<std::string>{GetParam().box});
}

// A nameless partition is reported before any other check, even with a nameless variants line.
// "misc" has no start and no GPT entry, so it gets 0x12000013. A variants name the profile lacks,
// or a preflash file that is missing, gets the 0x12000021 title. An append of the unknown
// "nothing" fails like a missing file.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreparationBoxTest,
    ::testing::Values(
        BoxCase{"NoName", R"(<partition name="boot" ops="w" file="boot.img"/><partition ops="w" file="a"/>)",
                "x[boot]=boot.img=\n", Text(0x12000015) + "|" + Text(0x12000011)},
        BoxCase{"NoNameBeforeAnyOtherCheck", R"(<partition/>)", "a line without a name\n",
                Text(0x12000015) + "|" + Text(0x12000011)},
        BoxCase{"NoStartEvenWithoutLetters", R"(<partition name="misc" file="boot.img"/>)",
                "a line without a name\n", Text(0x12000015) + "|" + Text(0x12000013)},
        BoxCase{"MissingFile", R"(<partition name="boot" ops="w" file="gone.img"/>)", "x[boot]=gone.img=\n",
                Text(0x12000015) + "|boot \"gone.img\" " + Text(0x12000014)},
        BoxCase{"UnknownVariantsName", R"(<partition name="boot" ops="w" file="boot.img"/>)",
                "x[boot]=boot.img=\nx[modem]=modem.bin=\n", Text(0x12000021) + "|modem " + Text(0x12000024)},
        BoxCase{"PreflashFileMissing", R"(<partition name="boot" ops="w" file="boot.img"/>)",
                "x[preflash_abi]=abi.bin=0x0+\n", Text(0x12000021) + "|preflash_abi " + Text(0x12000024)},
        BoxCase{"CombinationFails", R"(<partition name="boot" ops="w" file="boot.img"/>)",
                "x[preflash_loader]=boot.img=0x0+nothing\n",
                Text(0x12000015) + "|preflash_loader \"boot.img\" " + Text(0x12000014)}),
    [](const auto &info) { return std::string(info.param.what); });

TEST_F(ImagePreparationTest, AVariantsFieldLongerThanItsDescriptorFieldFailsTheEntry) {
    StandardTree();
    // 1024 characters cannot fit the descriptor's file field, so the entry is refused with a box
    // instead of being shortened.
    Variants("x[boot]=" + std::string(1024, 'f') + "=\n");
    Profile(R"(<partition name="boot" ops="w" file="boot.img"/>
)");
    EXPECT_EQ(Prepare(), 0u);
    EXPECT_EQ(Boxes(), std::vector<std::string>{Text(0x12000021) + "|boot " + Text(0x12000024)});
    EXPECT_STREQ(Partition("boot")->file, "boot.img") << "never cut";
}

// A profile path that does not exist gives 0 and one box.
TEST_F(ImagePreparationTest, ProfileThatCannotBeLoaded) {
    imageInfo_.SetApImage((dir_ / "app" / "profile" / "none.xml").string());
    EXPECT_EQ(Prepare(), 0u);
    EXPECT_EQ(Boxes(), std::vector<std::string>{Box(Text(0x12000016))});
}

TEST_F(ImagePreparationTest, AMissingFileAddsNothingWhenFilesAreNotChecked) {
    StandardTree();
    Profile(R"(<partition name="boot" ops="w" file="boot.img"/>
<partition name="system" ops="w" file="system.img"/>
<partition name="cache" ops="w" file="cache_ramdisk.img"/>
)");
    // Without the file check, the missing system.img and cache_ramdisk.img add nothing. With it,
    // only the first missing file, system.img, gets a box.
    EXPECT_EQ(Prepare(false), 1000u);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Prepare(true), 0u);
    EXPECT_EQ(Boxes(), std::vector<std::string>{Box("system \"system.img\" " + Text(0x12000014))});
}

// With the language file missing, the box uses built-in English for both the title and the
// message.
TEST_F(ImagePreparationTest, BuiltInTextsWhenTheLanguageFileLacksThem) {
    imageInfo_.SetLanguage("/lng/none.lng");
    imageInfo_.SetApImage((dir_ / "none.xml").string());
    EXPECT_EQ(Prepare(), 0u);
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{"Image preparation|The download profile could not be loaded."});
}

// -1 for the 3-byte file and for a missing file, 1 for the sparse image's magic, 0 for 16 plain
// bytes.
TEST_F(ImagePreparationTest, IsExt4ReadsTheSparseMagic) {
    Image("three", "abc");
    Image("sparse", SparseImage().Raw(Bytes(4096, 1)).Bytes());
    Image("plain", Bytes(16, 1));
    EXPECT_EQ(FlashDevice::IsExt4("three"), -1);
    EXPECT_EQ(FlashDevice::IsExt4("none"), -1);
    EXPECT_EQ(FlashDevice::IsExt4("sparse"), 1);
    EXPECT_EQ(FlashDevice::IsExt4("plain"), 0);
}

// 0xFFFFFFFF must sort before 0x100000000, which a 32-bit compare would reverse. Equal starts give
// false, as a strict ordering for sorting requires.
TEST_F(ImagePreparationTest, CompareAddressOrdersBy64BitStart) {
    const Descriptor low = MakePartition("a", "", "", "0xFFFFFFFF");
    const Descriptor high = MakePartition("b", "", "", "0x100000000");
    EXPECT_TRUE(FlashDevice::CompareAddress(low, high));
    EXPECT_FALSE(FlashDevice::CompareAddress(high, low));
    EXPECT_FALSE(FlashDevice::CompareAddress(low, low));
}

// These operations return 0 whatever they are given, including a null profile.
TEST_F(ImagePreparationTest, TheEmptyOperationsReturnZero) {
    EXPECT_EQ(FlashDevice::CalculateTotalImageSize("a", "b"), 0u);
    EXPECT_EQ(FlashDevice::CalculateTotaApImageSize("a"), 0u);
    EXPECT_EQ(FlashDevice::CalculateTotalImageSizeEx(nullptr, true), 0u);
}

} // namespace
} // namespace kestrant_test
