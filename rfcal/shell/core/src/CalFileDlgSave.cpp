/*
 * Implements saving. It refuses when nothing is loaded, asks the view for a path, strips its
 * extension and appends ".bin". It then builds the file image from the current version's layout
 * and record and writes it. The outcome lands in feedback, and the batch path calls SaveRfFile
 * directly with its own output name.
 */
#include "rfcal/CalFileDlg.h"

#include "rfcal/CalibFileWriter.h"
#include "rfcal/LayoutView.h"
#include "rfcal/RecordImage.h"
#include "rfcal/SaveName.h"

namespace rfcal {
namespace {

constexpr const char *kNothingLoaded = "Forgot to open a file now have you?\nGo on, open a file first!!";
constexpr const char *kEmptyName = "Save To filename empty!!\nTry again.";
constexpr const char *kCouldNotWrite = "Could not open bin file.";
constexpr const char *kSaveExtension = ".bin";

// The three version 6 variants and version 7 each have their own text; other codes share the last
// one.
const char *SavedText(int code) {
    switch (code) {
    case kRfVer6Dep:
        return "Done. dep bin file saved...";
    case kRfVer6Ind:
        return "Done. ind bin file saved...";
    case kRfVer7:
        return "Done. bin file saved...";
    default:
        return "Done. Bin file saved...";
    }
}

} // namespace

// Only '/' counts as a separator: "dir/x.bin" gives "dir/x", "a.b/c" stays whole, and ".bin" gives
// an empty name, which OnSave refuses.
std::string CutSaveExtension(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return std::string(path);
    }
    return std::string(path.substr(0, dot));
}

void CalFileDlg::OnSave() {
    if (RfVersionCode == kRfNone) {
        Report(kNothingLoaded);
        return;
    }
    const std::string name = AskSaveFileName();
    if (name.empty()) {
        Report(kEmptyName);
        return;
    }
    // "data.bin" and "data" both end up saved as "data.bin".
    SaveRfFile(name + kSaveExtension);
}

std::string CalFileDlg::AskSaveFileName() {
    return CutSaveExtension(view_ != nullptr ? view_->ChooseSaveFile() : std::string());
}

bool CalFileDlg::SaveRfFile(std::string path) {
    bool saved = false;
    // Covers kRfNone and any code with no record image.
    if (RfVersionCode < kRfVer1 || RfVersionCode > kRfVer7) {
        feedback = kNothingLoaded;
    } else {
        // Section files are always written most significant byte first.
        const bool section = RfVersionCode == kRfVer6Dep || RfVersionCode == kRfVer6Ind;
        // The byte-order choice applies only to non-section files.
        const auto image = BuildFileImage(LayoutViewFor(RfVersionCode), RecordBytes(RfVersionCode),
                                          littleEndian != 0 && !section);
        saved = WriteCalibFile(path, image);
        feedback = saved ? SavedText(RfVersionCode) : kCouldNotWrite;
    }
    UpdateData(false);
    return saved;
}

} // namespace rfcal
