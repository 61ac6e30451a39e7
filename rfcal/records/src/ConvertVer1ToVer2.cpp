/*
 * Builds a version 2 record from a version 1 record through a name-based reader and writer over
 * the two layout views. It sets version 2.0 and copies each field of the shared offset range after
 * checking that it sits at the same offset in version 2. It then zeroes temperature blocks A and B
 * and fills each step of block C from version 1's four values. Finally it copies the tail, the
 * flags and the I/Q offsets, either by name or through the rename table.
 */
#include "rfcal/CompBlocks.h"
#include "rfcal/Conversions.h"
#include "rfcal/FieldReader.h"
#include "rfcal/FieldWriter.h"
#include "rfcal/LayoutView.h"
#include "rfcal/RfVersion.h"

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace rfcal {
namespace {

constexpr int kVer2Major = 2;
constexpr int kVer2Minor = 0;

// Offsets 2..111 hold the same fields in both layouts.
constexpr std::size_t kSharedStart = OffsetOf(layout::kCalibMeasVer1, "AfcDac25c");
// The range is half-open: it ends just before version 1's TxVgaTempCompM30m11.
constexpr std::size_t kSharedEnd = OffsetOf(layout::kCalibMeasVer1, "TxVgaTempCompM30m11");

// These are copied by name, so they may sit at different offsets in the two layouts.
constexpr std::array<std::string_view, 18> kSameNamedTail{
    "UnusedPaddingA", "TxVgaMaxDacVal", "TxVgaMinDacVal", "RampUp1",    "RampUp2",     "RampUp3",
    "RampUp4",        "RampUp5",        "RampDn1",        "RampDn2",    "RampDn3",     "RampDn4",
    "RampDn5",        "TxIQswap",       "RxIQswap",       "LnaSwDelay", "TxIQDACGain", "BoardRev"};
constexpr std::array<std::string_view, 3> kSameNamedFlags{"TxIQCommonModeVoltage", "RxADCGain",
                                                          "BoardOptFlags"};

// Version 1 names its I/Q offsets by frequency, version 2 by frequency point.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kIqOffsets{{
    {"IoffsetFlow", "Ioffset1920"},
    {"QoffsetFlow", "Qoffset1920"},
    {"IoffsetFlowMid", "Ioffset1935"},
    {"QoffsetFlowMid", "Qoffset1935"},
    {"IoffsetFcenter", "Ioffset1950"},
    {"QoffsetFcenter", "Qoffset1950"},
    {"IoffsetFhighMid", "Ioffset1965"},
    {"QoffsetFhighMid", "Qoffset1965"},
    {"IoffsetFhigh", "Ioffset1980"},
    {"QoffsetFhigh", "Qoffset1980"},
}};

} // namespace

void ConvertVer1ToVer2(const CalibMeasVer1 &source, CalibMeasVer2 &target) {
    const FieldReader v1(LayoutViewFor(kRfVer1), source.bytes);
    FieldWriter v2(LayoutViewFor(kRfVer2), target.bytes);
    const LayoutView &v2View = LayoutViewFor(kRfVer2);

    v2.Set("CalibFileVerMaj", kVer2Major);
    v2.Set("CalibFileVerMin", kVer2Minor);
    for (const Element &element : v1.View().Elements()) {
        if (element.offset >= kSharedStart && element.offset < kSharedEnd) {
            // Find throws std::logic_error for a name that version 2 lacks. A name found at
            // another offset throws here, so a layout edit cannot send a shared value to the wrong
            // place.
            if (v2View.Find(element.name).offset != element.offset) {
                throw std::logic_error("shared field moved: " + element.name);
            }
            v2.Copy(element.name, v1, element.name);
        }
    }

    // Blocks A and B: the temperature compensation starts at 0 throughout.
    for (std::string_view freq : blocks::kFreq5) {
        for (std::string_view temp : blocks::kTemp5) {
            // One zero is written for each name TxVgaTempComp<temp><freq>, over every kFreq5 and
            // kTemp5 entry.
            v2.Set("TxVgaTempComp" + std::string(temp) + std::string(freq), 0);
        }
    }
    for (int step = 1; step <= blocks::kSteps; ++step) {
        for (std::string_view temp : blocks::kTemp4) {
            v2.Set("TxVgaTempComp" + std::string(temp) + "_" + std::to_string(step), 0);
        }
    }
    // Block C: every step repeats version 1's four values, matched by name.
    for (int step = 1; step <= blocks::kSteps; ++step) {
        for (std::string_view freq : blocks::kFreq4) {
            const std::string name = "TxVgaCompAt" + std::string(freq);
            // For step 2, the target TxVgaCompAt<freq>2 takes version 1's TxVgaCompAt<freq>, the
            // same value every other step gets.
            v2.Copy(name + std::to_string(step), v1, name);
        }
    }

    for (std::string_view name : kSameNamedTail) {
        v2.Copy(name, v1, name);
    }
    for (std::string_view name : kSameNamedFlags) {
        v2.Copy(name, v1, name);
    }
    for (const auto &[v2Name, v1Name] : kIqOffsets) {
        // The first name of each pair is written: version 2's IoffsetFlow takes version 1's
        // Ioffset1920.
        v2.Copy(v2Name, v1, v1Name);
    }
}

} // namespace rfcal
