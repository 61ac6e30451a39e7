#pragma once
#include "rfcal/CalFileView.h"
#include "rfcal/CalibRecords.h"
#include "rfcal/CellInfo.h"
#include "rfcal/CellMessages.h"
#include "rfcal/FieldEntry.h"
#include "rfcal/ListingHost.h"
#include "rfcal/RfVersion.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace rfcal {

// The state and the commands of Calmira's main dialog, without any widget:
// one record per layout, the version code of the record in use, the field
// list and text dump of the last listing, and the three controls' members.
// Every command reports through `feedback` and shows it through the view.
class CalFileDlg : private ListingHost {
public:
    explicit CalFileDlg(CalFileView *view = nullptr);
    virtual ~CalFileDlg();
    CalFileDlg(const CalFileDlg &) = delete;
    CalFileDlg &operator=(const CalFileDlg &) = delete;

    // Members, in the dialog's order; records zero-filled, never cleared.
    CalibMeasVer1 sNewCalibMeasVer1;
    CalibMeasVer2 sNewCalibMeasVer2;
    CalibMeasVer3 sNewCalibMeasVer3;
    CalibMeasVer5 sNewCalibMeasVer5;
    CalibMeasVer6 sNewCalibMeasVer6; // also holds the two section files
    CalibMeasVer7 sNewCalibMeasVer7;
    int RfVersionCode = kRfNone;
    std::string caption;
    std::vector<FieldEntry> fieldEntries;
    std::string textDump;
    bool batchMode = false;
    std::string filePath;
    std::string feedback;
    int littleEndian = 0;

    // The member part of the dialog's initialisation.
    void InitDialogMembers();
    // Marks the dialog as a batch dialog and initialises it; there is no
    // window to create, so it always succeeds (nonzero).
    virtual int CreateModeless();
    // Reads the input, converts it from version 3 to 5 and saves it under the
    // output name as given. True only when all three steps succeeded; a
    // refused conversion writes nothing.
    bool RunBatchConversion(std::string input, std::string output);

    // false: show the members in the controls; true: take them back.
    void UpdateData(bool fromControls);
    void RefreshFieldList() override;

    // Reading. ReadRfFile is true when a file was read and loaded.
    bool ReadRfFile();
    void OnLittleEndian();
    // Loads the record of a version code 1..8 from the file's bytes and
    // lists it.
    void LoadVersion(int code, std::span<const std::uint8_t> buffer);

    // Lists the record of a version code 1..8 in its layout.
    void ShowVersion(int code);

    // Saving. SaveRfFile is true when the file was written whole.
    void OnSave();
    std::string AskSaveFileName();
    bool SaveRfFile(std::string path);

    // Conversions and zeroing.
    void OnConvertVer1ToVer2();
    void OnConvertVer2ToVer3();
    void OnConvertVer3ToVer5();
    void OnConvertVer5ToVer6();
    void OnZeroFreqComp();
    void OnZeroTempComp();

    // The shell's handlers: the path link, Copy to Clipboard, the cell
    // list's questions and the end of an in-place edit.
    void OnSelectFile();
    void OnCopyToClipboard();
    void OnGetCellInfo(CellInfo &info);
    void OnCellColumnChanging(CellColumnChange &change);
    void OnEndLabelEdit(const LabelEdit &edit, int *result);

    // The editor's write-back: stores the low width bytes of value into the
    // field at list row `row` of the layout of `code`. False, and nothing
    // stored, for code 0 or a row past the layout's last field.
    bool StoreFieldValue(int code, std::size_t row, std::int32_t value);
    // The record bytes a version code works on (the version 6 record for
    // codes 5, 6 and 7); empty for code 0.
    std::span<std::uint8_t> RecordBytes(int code);

private:
    bool ListingSuppressed() const override { return batchMode; }
    std::vector<FieldEntry> &ListedEntries() override { return fieldEntries; }
    std::string &ListedDump() override { return textDump; }
    void ShowMembers() override { UpdateData(false); }

    void Report(const char *text);

    CalFileView *view_;
};

} // namespace rfcal
