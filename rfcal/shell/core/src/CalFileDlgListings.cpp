#include "rfcal/CalFileDlg.h"

#include "rfcal/ListingFrame.h"
#include "rfcal/ListingSpec.h"

namespace rfcal {

void CalFileDlg::ShowVer1() { RunListing(ListingSpecFor(kRfVer1), sNewCalibMeasVer1.bytes, *this); }
void CalFileDlg::ShowVer2() { RunListing(ListingSpecFor(kRfVer2), sNewCalibMeasVer2.bytes, *this); }
void CalFileDlg::ShowVer3() { RunListing(ListingSpecFor(kRfVer3), sNewCalibMeasVer3.bytes, *this); }
void CalFileDlg::ShowVer5() { RunListing(ListingSpecFor(kRfVer5), sNewCalibMeasVer5.bytes, *this); }
void CalFileDlg::ShowVer6() { RunListing(ListingSpecFor(kRfVer6), sNewCalibMeasVer6.bytes, *this); }
void CalFileDlg::ShowVer6Dep() { RunListing(ListingSpecFor(kRfVer6Dep), sNewCalibMeasVer6.bytes, *this); }
void CalFileDlg::ShowVer6Ind() { RunListing(ListingSpecFor(kRfVer6Ind), sNewCalibMeasVer6.bytes, *this); }
void CalFileDlg::ShowVer7() { RunListing(ListingSpecFor(kRfVer7), sNewCalibMeasVer7.bytes, *this); }

} // namespace rfcal
