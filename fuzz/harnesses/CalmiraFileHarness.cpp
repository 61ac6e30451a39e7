// Calmira's calibration file read, as its dialog reads a chosen file: the
// layout told by the byte count, the record loaded in either byte order and
// listed, then one more layout's listing, the editor's commands on the
// record and a save. The first byte picks the byte order (bit 0), a batch
// run (bit 1: read, convert 3 to 5, save), the other listing (bits 2 to 4:
// version code 1 to 8) and the commands (bit 5: the conversion chain, else
// both zeroings); the rest is the file.
#include "FuzzWorkspace.h"
#include "rfcal/CalFileDlg.h"
#include "rfcal/RfVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const vrdn::fuzz::FuzzWorkspace &workspace = vrdn::fuzz::FuzzWorkspace::Get();
    if (size == 0) {
        return 0;
    }
    const std::uint8_t choice = data[0];
    workspace.Clear();
    const std::string input = workspace.WriteFile("cal.bin", data + 1, size - 1);
    const std::string output = (workspace.Folder() / "out.bin").string();
    rfcal::CalFileDlg dialog;
    if (choice & 2) {
        dialog.CreateModeless();
        dialog.RunBatchConversion(input, output);
        return 0;
    }
    dialog.InitDialogMembers();
    dialog.littleEndian = choice & 1;
    dialog.filePath = input;
    if (!dialog.ReadRfFile()) {
        return 0;
    }
    dialog.ShowVersion(rfcal::kRfVer1 + ((choice >> 2) & 7));
    if (choice & 0x20) {
        dialog.OnConvertVer1ToVer2();
        dialog.OnConvertVer2ToVer3();
        dialog.OnConvertVer3ToVer5();
        dialog.OnConvertVer5ToVer6();
    } else {
        dialog.OnZeroFreqComp();
        dialog.OnZeroTempComp();
    }
    dialog.SaveRfFile(output);
    return 0;
}
