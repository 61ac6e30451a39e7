/*
 * Builds the one-line status text. It takes the current text cut to 99 characters and adds an OTP
 * warning when set. Then come bracketed fields for an empty slot, the image signing state and the
 * post-download action. The whole line is capped at 999 characters.
 */
#include "tarrowin/InfoLine.h"

#include "tarrowin/CellText.h"
#include "tarrowin/TextIds.h"

namespace tarrowin {

namespace {
constexpr size_t kReadLength = 99;
constexpr size_t kBufferLength = 999;
constexpr const char *kOpen = "   <";
constexpr const char *kClose = ">   ";
constexpr const char *kSignedMark = "_signed";
} // namespace

std::string BuildInfoLine(const std::string &current, const ImageInfo &images, const AppInfo &texts) {
    std::string line = current.substr(0, kReadLength);
    if (images.DoOTP()) {
        line += "   <FLASH OTP!!!>   ";
    }
    // The first field has no source and stays empty.
    line += kOpen;
    line += kClose;

    line += kOpen + TextOf(texts, text::kImageKindLabel);
    if (images.SecureImage()) {
        line += TextOf(texts, text::kImageSigned);
    } else if (images.GetPreloader().find(kSignedMark) != std::string::npos) {
        line += TextOf(texts, text::kPreloaderSigned);
    } else {
        line += TextOf(texts, text::kImageUnsigned);
    }
    line += kClose;

    const std::string action = images.GetPostAction();
    line += kOpen + TextOf(texts, text::kPostActionLabel);
    // Digits are tested in the order 0, 1, 2 anywhere in the text, so "10" reads as none.
    if (action.find('0') != std::string::npos) {
        line += TextOf(texts, text::kPostNone);
    } else if (action.find('1') != std::string::npos) {
        line += TextOf(texts, text::kPostReset);
    } else if (action.find('2') != std::string::npos) {
        line += TextOf(texts, text::kPostAutoClose);
    } else {
        line += TextOf(texts, text::kPostOther);
    }
    line += kClose;
    if (line.size() > kBufferLength) {
        line.resize(kBufferLength);
    }
    return line;
}

} // namespace tarrowin
