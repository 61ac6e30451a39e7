/*
 * Identifies a calibration file by its exact byte count. The first table row with a matching size
 * gives the version code and the status message. Any size missing from the table is reported as a
 * version 7 file.
 */
#include "rfcal/RfVersion.h"

#include "rfcal/CalibRecords.h"

#include <array>

namespace rfcal {
namespace {

// Pairs a file size with the row returned for it.
struct SizedRow {
    std::size_t byteCount;
    RfVersionRow row;
};

constexpr std::size_t kVer6DepFileBytes = SizeOf(layout::kVer6DepFile);
constexpr std::size_t kVer6IndFileBytes = SizeOf(layout::kVer6IndFile);

constexpr std::array<SizedRow, 8> kVersionTable{{
    {CalibMeasVer1::kSize, {kRfVer1, "done.\nRf version 1 file. Double click 'Dec Value' to edit."}},
    {CalibMeasVer2::kSize, {kRfVer2, "done.\nRf version 2 file. Double click 'Dec Value' to edit."}},
    {CalibMeasVer3::kSize, {kRfVer3, "done.\nRf version 3 file. Double click 'Dec Value' to edit."}},
    {CalibMeasVer5::kSize, {kRfVer5, "done.\nRf version 5 file. Double click 'Dec Value' to edit."}},
    {CalibMeasVer6::kSize, {kRfVer6, "done.\nRf version 6 file. Double click 'Dec Value' to edit."}},
    {kVer6DepFileBytes, {kRfVer6Dep, "done.\nRf v6 dep file. Double click 'Dec Value' to edit."}},
    {kVer6IndFileBytes, {kRfVer6Ind, "done.\nRf v6 ind file. Double click 'Dec Value' to edit."}},
    {CalibMeasVer7::kSize, {kRfVer7, "done.\nRf v7 file. Double click 'Dec Value' to edit."}},
}};

// Used for any byte count that no table row matches.
constexpr RfVersionRow kUnknownSize{kRfVer7, "done.\nRf v7 file. Double click 'Dec Value' to edit."};

} // namespace

RfVersionRow RfVersionForByteCount(std::size_t byteCount) {
    // If two versions shared a size, the earlier row would win.
    for (const SizedRow &sized : kVersionTable) {
        if (sized.byteCount == byteCount) {
            return sized.row;
        }
    }
    return kUnknownSize;
}

} // namespace rfcal
