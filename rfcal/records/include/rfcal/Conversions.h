#pragma once
#include "rfcal/CalibRecords.h"

#include <cstdint>

namespace rfcal {

// Each conversion fills the target record field by field from the source,
// which stays unchanged; a target field it does not name keeps its value.

// Every byte of the version 2 record is written.
void ConvertVer1ToVer2(const CalibMeasVer1 &source, CalibMeasVer2 &target);
// Head, tail and bands 0..2 are written; band 3 keeps what it held.
void ConvertVer2ToVer3(const CalibMeasVer2 &source, CalibMeasVer3 &target);
// Drops band 3, halves the TX VGA compensation bytes into the new tables.
void ConvertVer3ToVer5(const CalibMeasVer3 &source, CalibMeasVer5 &target);
// Splits the bands into the two sections, reorders the uplink channels and
// computes the downlink channels.
void ConvertVer5ToVer6(const CalibMeasVer5 &source, CalibMeasVer6 &target);

// A signed byte shifted right by one with its sign kept (rounds down).
constexpr std::int8_t HalfOf(std::int8_t value) { return static_cast<std::int8_t>(value >> 1); }

} // namespace rfcal
