/*
 * Runs the listing for a version code over that code's layout and record bytes.
 */
#include "rfcal/CalFileDlg.h"

#include "rfcal/ListingFrame.h"
#include "rfcal/ListingLayout.h"

namespace rfcal {

void CalFileDlg::ShowVersion(int code) { RunListing(ListingLayoutFor(code), RecordBytes(code), *this); }

} // namespace rfcal
