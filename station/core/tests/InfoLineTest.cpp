/*
 * Tests BuildInfoLine, which appends to an old text the image-kind label, the post-action label
 * and, when OTP is set, an OTP mark, each framed by spaces and angle brackets. The fake texts give
 * the expected pieces through T.
 */
#include <gtest/gtest.h>

#include "tarrowin/InfoLine.h"
#include "tarrowin/TextIds.h"
#include "tarrowin_fakes/Texts.h"

namespace tarrowin {
namespace {

using fakes::T;

TEST(InfoLine, ThePartExample) {
    const AppInfo texts = fakes::LoadedTexts();
    ImageInfo images;
    images.SetPostAction("1");
    EXPECT_EQ(BuildInfoLine("INFO: ", images, texts),
              "INFO:    <>      <" + T(text::kImageKindLabel) + T(text::kImageUnsigned) + ">      <" +
                  T(text::kPostActionLabel) + T(text::kPostReset) + ">   ");
}

TEST(InfoLine, PostActionPicksTheFirstDigitInOrder) {
    const AppInfo texts = fakes::LoadedTexts();
    const std::pair<std::string, uint64_t> cases[] = {
        {"0", text::kPostNone},   {"1", text::kPostReset}, {"2", text::kPostAutoClose},
        {"21", text::kPostReset}, {"20", text::kPostNone}, {"", text::kPostOther},
        {"9", text::kPostOther},
    };
    for (const auto &[action, key] : cases) {
        SCOPED_TRACE(action);
        ImageInfo images;
        images.SetPostAction(action);
        const std::string line = BuildInfoLine("", images, texts);
        EXPECT_NE(line.find(T(text::kPostActionLabel) + T(key) + ">   "), std::string::npos) << line;
    }
}

TEST(InfoLine, OtpMarkAndCutsAtTheBufferSizes) {
    const AppInfo texts = fakes::LoadedTexts();
    ImageInfo images;
    images.DoOTP(true);
    // The old text is 150 characters long, more than can be read.
    const std::string line = BuildInfoLine(std::string(150, 'x'), images, texts);
    EXPECT_EQ(line.substr(0, 99), std::string(99, 'x')) << "only 99 characters of the old text are read";
    // The OTP mark follows the 99 kept characters directly.
    EXPECT_EQ(line.substr(99, 20), "   <FLASH OTP!!!>   ");
}

} // namespace
} // namespace tarrowin
