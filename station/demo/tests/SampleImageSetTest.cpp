/*
 * Builds the default sample in a temporary root and loads its profile/demo.xml through ImageInfo's
 * parser, where 0 means loaded. It then checks the profile's name and options, and that each plain
 * partition file exists in the image folder. It also checks for the variants file, gpt.bin,
 * PortSettings.ini and a non-empty expected image list.
 */
#include <gtest/gtest.h>

#include "kestrant/ImageInfo.h"
#include "stationdemo/SampleImageSet.h"
#include "vrdn/testing/TempDir.h"

namespace vrdn::stationdemo {
namespace {

TEST(SampleImageSet, ProfileLoadsAndNamesItsFiles) {
    vrdn::testing::TempDir root;
    SampleOptions options;
    options.root = root.Path();
    const SampleImageSet set = MakeSampleImageSet(options);
    ImageInfo images;
    ASSERT_EQ(
        images.Parser().LoadUsbDownloadXML_Simple((set.programFolder / "profile/demo.xml").string(), false),
        0);
    EXPECT_EQ(images.Parser().name, "Demo phone");
    EXPECT_EQ(images.Parser().options, "-c");
    for (const auto &partition : images.Parser().partitions) {
        const std::string file = partition.file;
        // Empty file names and names starting with a quote are not looked up on disk.
        if (!file.empty() && file[0] != '"') {
            EXPECT_TRUE(std::filesystem::exists(set.imageFolder / file)) << file;
        }
    }
    EXPECT_TRUE(std::filesystem::exists(set.variantsFile));
    EXPECT_TRUE(std::filesystem::exists(set.imageFolder / "gpt.bin"));
    EXPECT_TRUE(std::filesystem::exists(set.programFolder / "PortSettings.ini"));
    EXPECT_FALSE(set.images.empty());
}

} // namespace
} // namespace vrdn::stationdemo
