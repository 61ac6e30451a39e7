#include "rfcal/CalFileDlg.h"

#include "rfcal/ListingFrame.h"
#include "rfcal/ListingLayout.h"

namespace rfcal {

void CalFileDlg::ShowVer1() { RunListing(ListingLayoutFor(kRfVer1), sNewCalibMeasVer1.bytes, *this); }
void CalFileDlg::ShowVer2() { RunListing(ListingLayoutFor(kRfVer2), sNewCalibMeasVer2.bytes, *this); }
void CalFileDlg::ShowVer3() { RunListing(ListingLayoutFor(kRfVer3), sNewCalibMeasVer3.bytes, *this); }
void CalFileDlg::ShowVer5() { RunListing(ListingLayoutFor(kRfVer5), sNewCalibMeasVer5.bytes, *this); }
void CalFileDlg::ShowVer6() { RunListing(ListingLayoutFor(kRfVer6), sNewCalibMeasVer6.bytes, *this); }
void CalFileDlg::ShowVer6Dep() { RunListing(ListingLayoutFor(kRfVer6Dep), sNewCalibMeasVer6.bytes, *this); }
void CalFileDlg::ShowVer6Ind() { RunListing(ListingLayoutFor(kRfVer6Ind), sNewCalibMeasVer6.bytes, *this); }
void CalFileDlg::ShowVer7() { RunListing(ListingLayoutFor(kRfVer7), sNewCalibMeasVer7.bytes, *this); }

} // namespace rfcal
