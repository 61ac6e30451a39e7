#include "rfcal/CalFileDlg.h"

#include "rfcal/CalibInputFile.h"
#include "rfcal/LayoutView.h"
#include "rfcal/RecordImage.h"

#include <vector>

namespace rfcal {
namespace {

constexpr const char *kCannotOpen = "File cannot be opened!";
constexpr const char *kReading = "Reading file.";
constexpr std::size_t kBytesPerDot = 40;

} // namespace

bool CalFileDlg::ReadRfFile() {
    std::vector<std::uint8_t> buffer(kReadBufferBytes, 0);
    textDump.clear();
    UpdateData(false);

    CalibInputFile file;
    if (!file.Open(filePath)) {
        Report(kCannotOpen);
        return false;
    }
    Report(kReading);
    const auto count = file.ReadUpTo(std::span(buffer).first(kMaxFileBytes));
    if (!count) {
        Report(kCannotOpen); // a read error ends the command like a failed open
        return false;
    }
    // The dots follow the read; what the user sees is one refresh per dot.
    for (std::size_t dot = 0; dot < *count / kBytesPerDot; ++dot) {
        feedback += '.';
        UpdateData(false);
    }
    const RfVersionRow row = RfVersionForByteCount(*count);
    feedback += row.doneText;
    UpdateData(false);
    RfVersionCode = row.code;
    RunLoader(row.code, buffer);
    return true;
}

void CalFileDlg::OnLittleEndian() {
    UpdateData(true);
    ReadRfFile();
}

void CalFileDlg::RunLoader(int code, std::span<const std::uint8_t> buffer) {
    switch (code) {
    case kRfVer1:
        LoadVer1(buffer);
        break;
    case kRfVer2:
        LoadVer2(buffer);
        break;
    case kRfVer3:
        LoadVer3(buffer);
        break;
    case kRfVer5:
        LoadVer5(buffer);
        break;
    case kRfVer6:
        LoadVer6(buffer);
        break;
    case kRfVer6Dep:
        LoadVer6Dep(buffer);
        break;
    case kRfVer6Ind:
        LoadVer6Ind(buffer);
        break;
    default:
        LoadVer7(buffer);
        break;
    }
}

void CalFileDlg::LoadVer1(std::span<const std::uint8_t> buffer) {
    LoadRecord(LayoutViewFor(kRfVer1), sNewCalibMeasVer1.bytes, buffer, littleEndian != 0);
    ShowVer1();
}

void CalFileDlg::LoadVer2(std::span<const std::uint8_t> buffer) {
    LoadRecord(LayoutViewFor(kRfVer2), sNewCalibMeasVer2.bytes, buffer, littleEndian != 0);
    ShowVer2();
}

void CalFileDlg::LoadVer3(std::span<const std::uint8_t> buffer) {
    LoadRecord(LayoutViewFor(kRfVer3), sNewCalibMeasVer3.bytes, buffer, littleEndian != 0);
    ShowVer3();
}

void CalFileDlg::LoadVer5(std::span<const std::uint8_t> buffer) {
    LoadRecord(LayoutViewFor(kRfVer5), sNewCalibMeasVer5.bytes, buffer, littleEndian != 0);
    ShowVer5();
}

void CalFileDlg::LoadVer6(std::span<const std::uint8_t> buffer) {
    LoadRecord(LayoutViewFor(kRfVer6), sNewCalibMeasVer6.bytes, buffer, littleEndian != 0);
    ShowVer6();
}

void CalFileDlg::LoadVer6Dep(std::span<const std::uint8_t> buffer) {
    LoadRecord(LayoutViewFor(kRfVer6Dep), sNewCalibMeasVer6.bytes, buffer, littleEndian != 0);
    ShowVer6Dep();
}

void CalFileDlg::LoadVer6Ind(std::span<const std::uint8_t> buffer) {
    LoadRecord(LayoutViewFor(kRfVer6Ind), sNewCalibMeasVer6.bytes, buffer, littleEndian != 0);
    ShowVer6Ind();
}

void CalFileDlg::LoadVer7(std::span<const std::uint8_t> buffer) {
    LoadRecord(LayoutViewFor(kRfVer7), sNewCalibMeasVer7.bytes, buffer, littleEndian != 0);
    ShowVer7();
}

} // namespace rfcal
