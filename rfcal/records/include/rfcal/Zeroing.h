#pragma once
#include "rfcal/CalibRecords.h"

namespace rfcal {

// Frequency compensation: the RX LNA compensation values and the TX VGA
// frequency/power table of each of the three bands.
void ZeroFreqCompVer5(CalibMeasVer5 &record);
void ZeroFreqCompVer6(CalibMeasVer6 &record);
void ZeroFreqCompVer7(CalibMeasVer7 &record);

// Temperature compensation: the five AFC values of the header and, per band,
// the RX temperature values and the two TX VGA temperature tables. Versions
// 6 and 7 keep them in the band-independent section.
void ZeroTempCompVer5(CalibMeasVer5 &record);
void ZeroTempCompVer6(CalibMeasVer6 &record);
void ZeroTempCompVer7(CalibMeasVer7 &record);

} // namespace rfcal
