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
    LoadVersion(row.code, buffer);
    return true;
}

void CalFileDlg::OnLittleEndian() {
    UpdateData(true);
    ReadRfFile();
}

void CalFileDlg::LoadVersion(int code, std::span<const std::uint8_t> buffer) {
    LoadRecord(LayoutViewFor(code), RecordBytes(code), buffer, littleEndian != 0);
    ShowVersion(code);
}

} // namespace rfcal
