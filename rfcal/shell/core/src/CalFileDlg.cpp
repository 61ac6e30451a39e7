/*
 * Keeps the calibration dialog's state (path, feedback text, byte order, listed field entries,
 * version code and one record image per version) and joins it to an optional view.
 * UpdateData(false) pushes the path, feedback and byte-order flag to the view, and
 * UpdateData(true) pulls them back. RecordBytes maps a version code to the record image that the
 * load, store, listing and save code all work on. A dialog without a view does everything except
 * display, which is how the batch conversion runs.
 */
#include "rfcal/CalFileDlg.h"

#include "rfcal/LayoutView.h"
#include "rfcal/RecordImage.h"

namespace rfcal {
namespace {

constexpr const char *kDialogCaption = "Calmira file";
// Placeholder path and first feedback text; InitDialogMembers puts both back each time it runs.
constexpr const char *kPromptPath = "Click here to select bin file...";
constexpr const char *kSelectFile = "Select file.";

} // namespace

// view_ may be null, and the methods here check it before use, so a dialog built with no view runs
// headless.
CalFileDlg::CalFileDlg(CalFileView *view) : view_(view) {}

CalFileDlg::~CalFileDlg() = default;

// Clearing the entries and then refreshing sets the view's row count to zero before the controls
// are filled.
void CalFileDlg::InitDialogMembers() {
    filePath = kPromptPath;
    feedback = kSelectFile;
    fieldEntries.clear();
    RefreshFieldList();
    caption = kDialogCaption;
    UpdateData(false);
}

// Switches to batch mode and resets the texts; it always reports 1.
int CalFileDlg::CreateModeless() {
    batchMode = true;
    InitDialogMembers();
    return 1;
}

// Reads the input, converts version 3 to version 5 and saves the result to the output; on any
// failure it returns false with the reason left in feedback.
bool CalFileDlg::RunBatchConversion(std::string input, std::string output) {
    filePath = std::move(input);
    if (!ReadRfFile()) {
        return false;
    }
    // Taken before the conversion, because a successful conversion changes RfVersionCode to
    // kRfVer5. On another code the conversion is still called only to put its refusal text into
    // feedback.
    const bool convertible = RfVersionCode == kRfVer3;
    OnConvertVer3ToVer5();
    if (!convertible) {
        return false; // the refusal text stays; a record of another layout is not written
    }
    return SaveRfFile(std::move(output));
}

void CalFileDlg::UpdateData(bool fromControls) {
    if (view_ == nullptr) {
        return;
    }
    if (!fromControls) {
        view_->ShowControls(ControlValues{filePath, feedback, littleEndian});
        return;
    }
    ControlValues values = view_->ReadControls();
    filePath = std::move(values.filePath);
    feedback = std::move(values.feedback);
    // Any nonzero control value becomes 1, so the flag is always 0 or 1.
    littleEndian = values.littleEndian != 0 ? 1 : 0;
}

void CalFileDlg::RefreshFieldList() {
    if (view_ != nullptr) {
        view_->SetFieldCount(fieldEntries.size());
    }
}

void CalFileDlg::Report(const char *text) {
    feedback = text;
    UpdateData(false);
}

// The three version 6 codes share one record image, so a dep or ind file edits the same bytes as a
// whole version 6 file. An unknown code gives an empty span.
std::span<std::uint8_t> CalFileDlg::RecordBytes(int code) {
    switch (code) {
    case kRfVer1:
        return sNewCalibMeasVer1.bytes;
    case kRfVer2:
        return sNewCalibMeasVer2.bytes;
    case kRfVer3:
        return sNewCalibMeasVer3.bytes;
    case kRfVer5:
        return sNewCalibMeasVer5.bytes;
    case kRfVer6:
    case kRfVer6Dep:
    case kRfVer6Ind:
        return sNewCalibMeasVer6.bytes;
    case kRfVer7:
        return sNewCalibMeasVer7.bytes;
    default:
        return {};
    }
}

// A code outside kRfVer1..kRfVer7 or a row past the code's layout stores nothing and returns
// false. Otherwise the value's low bytes go into that row's field, least significant first: code
// 2, row 11, value 40000 (0x9C40) writes 0x40 then 0x9C.
bool CalFileDlg::StoreFieldValue(int code, std::size_t row, std::int32_t value) {
    if (code < kRfVer1 || code > kRfVer7) {
        return false;
    }
    const auto elements = LayoutViewFor(code).Elements();
    if (row >= elements.size()) {
        return false;
    }
    StoreLowBytes(elements[row], RecordBytes(code), value);
    return true;
}

} // namespace rfcal
