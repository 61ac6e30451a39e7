/*
 * Carries out the menu commands that step a record up one version at a time and that clear
 * compensation tables. A conversion needs exactly its source version code; otherwise it reports a
 * refusal and changes nothing else. On success it sets the new code, converts the source record
 * image into the target image, and lists the target. The feedback text is set without a refresh,
 * because the listing's own refresh puts it on screen. Zeroing picks the table routine by the
 * current code, with separate texts for nothing loaded and for versions without tables.
 */
#include "rfcal/CalFileDlg.h"

#include "rfcal/Conversions.h"
#include "rfcal/Zeroing.h"

namespace rfcal {
namespace {

constexpr const char *kNewRecordShown = "Done, displaying corresponding new RF file....";
constexpr const char *kNothingLoaded = "Forgot to open a file now have you?\nGo on, open a file first!!";
constexpr const char *kFreqZeroed = "Done, zeroing freq comp....";
constexpr const char *kTempZeroed = "Done, zeroing temp comp....";
constexpr const char *kNoFreqTables = "Feature implemented only for RF versions 5 and 6";
constexpr const char *kNoTempTables = "Feature implemented only for RF versions 5 & 6";

} // namespace

void CalFileDlg::OnConvertVer1ToVer2() {
    if (RfVersionCode != kRfVer1) {
        Report("Convert only RF version 1 -> RF version 2.\nFirst open a version 1 RF file!");
        return;
    }
    // Set before converting so the listing and any later command see the new version; the source
    // image is left as read.
    RfVersionCode = kRfVer2;
    ConvertVer1ToVer2(sNewCalibMeasVer1, sNewCalibMeasVer2);
    feedback = kNewRecordShown;
    ShowVersion(kRfVer2);
}

void CalFileDlg::OnConvertVer2ToVer3() {
    if (RfVersionCode != kRfVer2) {
        Report("Conversion only RF version 2 -> RF version 3.\nEither open a version 2 RF file, or convert a "
               "version 1 file to version 2!");
        return;
    }
    RfVersionCode = kRfVer3;
    ConvertVer2ToVer3(sNewCalibMeasVer2, sNewCalibMeasVer3);
    feedback = kNewRecordShown;
    ShowVersion(kRfVer3);
}

void CalFileDlg::OnConvertVer3ToVer5() {
    if (RfVersionCode != kRfVer3) {
        Report("Conversion only RF version 3 -> RF version 5!\n");
        return;
    }
    // Version 3 goes straight to version 5; no version 4 step exists here.
    RfVersionCode = kRfVer5;
    ConvertVer3ToVer5(sNewCalibMeasVer3, sNewCalibMeasVer5);
    feedback = kNewRecordShown;
    ShowVersion(kRfVer5);
}

void CalFileDlg::OnConvertVer5ToVer6() {
    if (RfVersionCode != kRfVer5) {
        Report("Conversion only RF version 5 -> RF version 6!\n");
        return;
    }
    RfVersionCode = kRfVer6;
    ConvertVer5ToVer6(sNewCalibMeasVer5, sNewCalibMeasVer6);
    feedback = kNewRecordShown;
    ShowVersion(kRfVer6);
}

void CalFileDlg::OnZeroFreqComp() {
    // kRfVer6Ind has no case here, so an ind file gets the "no tables" text, while temperature
    // zeroing below does accept it.
    switch (RfVersionCode) {
    case kRfVer5:
        ZeroFreqCompVer5(sNewCalibMeasVer5);
        break;
    case kRfVer6:
    case kRfVer6Dep:
        ZeroFreqCompVer6(sNewCalibMeasVer6);
        break;
    case kRfVer7:
        ZeroFreqCompVer7(sNewCalibMeasVer7);
        break;
    case kRfNone:
        Report(kNothingLoaded);
        return;
    default:
        Report(kNoFreqTables);
        return;
    }
    // Shown by the listing's refresh, which also shows the zeroed values.
    feedback = kFreqZeroed;
    ShowVersion(RfVersionCode);
}

void CalFileDlg::OnZeroTempComp() {
    switch (RfVersionCode) {
    case kRfVer5:
        ZeroTempCompVer5(sNewCalibMeasVer5);
        break;
    case kRfVer6:
    case kRfVer6Dep:
    case kRfVer6Ind:
        ZeroTempCompVer6(sNewCalibMeasVer6);
        break;
    case kRfVer7:
        ZeroTempCompVer7(sNewCalibMeasVer7);
        break;
    case kRfNone:
        Report(kNothingLoaded);
        return;
    default:
        Report(kNoTempTables);
        return;
    }
    // The code is unchanged; re-listing it shows the cleared tables.
    feedback = kTempZeroed;
    ShowVersion(RfVersionCode);
}

} // namespace rfcal
