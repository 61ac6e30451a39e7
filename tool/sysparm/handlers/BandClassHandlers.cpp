/*
 * Parses and prints the band capability keywords. CLASS_UMTS_BAND_MCAP keeps one word per band
 * slot 0..6 in several arrays: the band, the power class 1..4, flags for capabilities 11..20, and
 * any-downlink and any-uplink words derived from the GSM measurement flags. CLASS_RF_BAND keeps
 * present, GMSK class and PSK class words for five GSM bands in storage order. It forbids PGSM
 * together with EGSM and sets state.bandKind from the last band parsed.
 */
#include "BandClassHandlers.h"

#include <cstdio>

#include "HandlerCall.h"
#include "ParseStatus.h"
#include "RfNames.h"

namespace vrdn::sysparm {

namespace {
// Ids 0..6 name band slots, 7..10 power classes and 11..20 capability flags.
constexpr NamedValue kUmtsCapabilities[] = {
    {"BAND_I", 0},           {"BAND_II", 1},         {"BAND_III", 2},        {"BAND_IV", 3},
    {"BAND_V", 4},           {"BAND_VI", 5},         {"BAND_VIII", 6},       {"CLASS_I", 7},
    {"CLASS_II", 8},         {"CLASS_III", 9},       {"CLASS_IV", 10},       {"FDD_DL_COMP", 11},
    {"FDD_UL_COMP", 12},     {"GSM_DL_850_MEA", 13}, {"GSM_DL_900_MEA", 14}, {"GSM_DL_1800_MEA", 15},
    {"GSM_DL_1900_MEA", 16}, {"GSM_UL_850_MEA", 17}, {"GSM_UL_900_MEA", 18}, {"GSM_UL_1800_MEA", 19},
    {"GSM_UL_1900_MEA", 20}};
// Ids above this are not bands, so they are rejected as a first token.
constexpr uint16_t kLastBand = 6;
constexpr uint16_t kFirstClass = 7;
constexpr uint16_t kLastClass = 10;
constexpr uint16_t kFirstCapability = 11;

// Arrays of 10 words, one word per band slot.
constexpr uint32_t kMcapBand = 24440;
constexpr uint32_t kMcapClass = 24460;
constexpr uint32_t kMcapAnyDl = 24520;
constexpr uint32_t kMcapAnyUl = 24540;
// The array of each capability 11..20, in list order.
constexpr uint32_t kCapabilityArrays[] = {24480, 24500, 24560, 24580, 24600,
                                          24620, 24640, 24660, 24680, 24700};
// Capabilities 13..16 are the GSM downlink flags, at arrays 2..5, and 17..20 the uplink flags, at
// arrays 6..9.
constexpr std::size_t kFirstDl = 2;
constexpr std::size_t kFirstUl = 6;

// For example, slot 3 of kMcapBand is byte 24446.
uint32_t SlotWord(uint32_t array, uint16_t slot) { return array + 2u * slot; }

// Bands are named in list order here; kRfBandStorage maps that order to the array slot.
constexpr NamedValue kRfBands[] = {{"PGSM", 0}, {"EGSM", 1}, {"DCS", 2}, {"GSM850", 3}, {"PCS", 4}};
// Storage order of the three arrays: PGSM, EGSM, DCS, PCS, GSM850.
constexpr uint16_t kRfBandStorage[] = {0, 1, 2, 4, 3};
// Highest class allowed per band, indexed by list order, not storage order. For example, DCS
// allows GMSK class 3.
constexpr uint16_t kGmskLimits[] = {5, 5, 3, 5, 3};
constexpr uint16_t kPskLimits[] = {3, 3, 3, 3, 3};
constexpr uint32_t kRfBandPresent = 24384;
constexpr uint32_t kRfBandGmsk = 24394;
constexpr uint32_t kRfBandPsk = 24404;
constexpr uint16_t kPgsm = 0;
constexpr uint16_t kEgsm = 1;
constexpr uint16_t kGsm850 = 3;
constexpr uint16_t kPcs = 4;
// Stored in state.bandKind for GSM850 and PCS; all other bands store 0.
constexpr uint16_t kHighBandKind = 1024;

// Token 0 must name a band slot, token 1 a class, and later tokens capabilities. The band word is
// written before the later tokens are checked, so a failing line can leave it stored. A later
// token naming a band or class is accepted but stores nothing. Capability flags are only ever set
// to 1, never cleared.
int ParseMcap(HandlerCall &call) {
    if (call.Count() == 0) {
        return call.Fail(TOKENSTATUS_TOO_FEW_PARMS, 1);
    }
    ImageView image = call.Independent();
    uint16_t slot = 0;
    int status = call.Named(&slot, 0, kUmtsCapabilities);
    if (status == TOKENSTATUS_GOOD && slot > kLastBand) {
        status = TOKENSTATUS_OUT_OF_RANGE_PARM;
    }
    if (status != TOKENSTATUS_GOOD) {
        return status;
    }
    image.PutU16(SlotWord(kMcapBand, slot), slot);
    // The token at index 1, when present, must be a class 7..10, stored as 1..4.
    for (int i = 1; i < call.Count(); ++i) {
        uint16_t value = 0;
        status = call.Named(&value, i, kUmtsCapabilities);
        if (status == TOKENSTATUS_GOOD && i == 1 && (value < kFirstClass || value > kLastClass)) {
            status = TOKENSTATUS_OUT_OF_RANGE_PARM;
        }
        if (status != TOKENSTATUS_GOOD) {
            return status;
        }
        if (i == 1) {
            image.PutU16(SlotWord(kMcapClass, slot), static_cast<uint16_t>(value - kFirstClass + 1));
        } else if (value >= kFirstCapability) {
            image.PutU16(SlotWord(kCapabilityArrays[value - kFirstCapability], slot), 1);
        }
    }
    uint16_t anyDl = 0;
    uint16_t anyUl = 0;
    // The any-downlink and any-uplink words are the OR of the slot's four GSM measurement flags of
    // each direction.
    for (std::size_t k = 0; k < 4; ++k) {
        anyDl |= image.GetU16(SlotWord(kCapabilityArrays[kFirstDl + k], slot)).value_or(0);
        anyUl |= image.GetU16(SlotWord(kCapabilityArrays[kFirstUl + k], slot)).value_or(0);
    }
    image.PutU16(SlotWord(kMcapAnyDl, slot), anyDl);
    image.PutU16(SlotWord(kMcapAnyUl, slot), anyUl);
    return TOKENSTATUS_GOOD;
}

// One line per slot in use: band, class and the capabilities set.
void PrintMcap(HandlerCall &call) {
    // A slot prints only when its band word equals the slot number and its class is 1..4, so slots
    // with a zero class word are skipped.
    ImageView image = call.Independent();
    for (uint16_t slot = 0; slot <= kLastBand; ++slot) {
        const uint16_t powerClass = image.GetU16(SlotWord(kMcapClass, slot)).value_or(0);
        if (image.GetU16(SlotWord(kMcapBand, slot)).value_or(0) != slot || powerClass < 1 || powerClass > 4) {
            continue;
        }
        std::fprintf(call.Out(), "%s\t%s\t%s", call.Name(), NameOr(slot, kUmtsCapabilities),
                     NameOr(static_cast<uint16_t>(kFirstClass + powerClass - 1), kUmtsCapabilities));
        for (uint16_t c = 0; c < std::size(kCapabilityArrays); ++c) {
            if (image.GetU16(SlotWord(kCapabilityArrays[c], slot)).value_or(0) != 0) {
                std::fprintf(call.Out(), "\t%s",
                             NameOr(static_cast<uint16_t>(kFirstCapability + c), kUmtsCapabilities));
            }
        }
        std::fputs("\n", call.Out());
    }
}

// Reads a band name and two classes 0..32767, then applies the band's limits. A PGSM line fails if
// EGSM is already present, and the reverse; failures report positions 2, 3 and 4.
int ParseRfBand(HandlerCall &call) {
    ImageView image = call.Independent();
    uint16_t band = 0;
    uint16_t gmsk = 0;
    uint16_t psk = 0;
    int status = call.Named(&band, 0, kRfBands);
    if (status == TOKENSTATUS_GOOD) {
        status = call.U16(&gmsk, 1, 0, 32767);
    }
    if (status == TOKENSTATUS_GOOD) {
        status = call.U16(&psk, 2, 0, 32767);
    }
    if (status != TOKENSTATUS_GOOD) {
        return status;
    }
    // Only PGSM and EGSM have a partner band; for every other band, other equals band and no check
    // is made.
    const uint16_t other = band == kPgsm ? kEgsm : band == kEgsm ? kPgsm : band;
    if (other != band && image.GetU16(kRfBandPresent + 2u * kRfBandStorage[other]).value_or(0) != 0) {
        return call.Fail(TOKENSTATUS_CONFLICTING_PARM, 2);
    }
    if (gmsk > kGmskLimits[band]) {
        return call.Fail(TOKENSTATUS_OUT_OF_RANGE_PARM, 3);
    }
    if (psk > kPskLimits[band]) {
        return call.Fail(TOKENSTATUS_OUT_OF_RANGE_PARM, 4);
    }
    // Power classes are kept as class - 1 (class 0 as 0xFFFF).
    const uint32_t slot = 2u * kRfBandStorage[band];
    image.PutU16(kRfBandPresent + slot, 1);
    image.PutU16(kRfBandGmsk + slot, static_cast<uint16_t>(gmsk - 1));
    image.PutU16(kRfBandPsk + slot, static_cast<uint16_t>(psk - 1));
    // The last band parsed decides the kind.
    call.state.bandKind = band == kGsm850 || band == kPcs ? kHighBandKind : 0;
    return TOKENSTATUS_GOOD;
}

// Adds back the 1 removed at parse; a stored 0xFFFF wraps to 65536 and comes back through the
// int16 cast as class 0.
int16_t StoredClass(const ImageView &image, uint32_t array, uint16_t band) {
    return static_cast<int16_t>(image.GetU16(array + 2u * kRfBandStorage[band]).value_or(0) + 1);
}
} // namespace

int Process_CLASS_UMTS_BAND_MCAP(CompilerState &state, int, uint16_t row, char **tokens, int count,
                                 void *context) {
    HandlerCall call(state, row, tokens, count, context);
    // Only parse and print do work; every other operation returns good.
    if (call.Op() == PARMOP_PARSE) {
        // Only a line without values fails by its count.
        return ParseMcap(call);
    }
    if (call.Op() == PARMOP_PRINT) {
        PrintMcap(call);
    }
    return TOKENSTATUS_GOOD;
}

int Process_CLASS_RF_BAND(CompilerState &state, int, uint16_t row, char **tokens, int count, void *context) {
    HandlerCall call(state, row, tokens, count, context);
    ImageView image = call.Independent();
    switch (call.Op()) {
    case PARMOP_PARSE:
        return ParseRfBand(call);
    case PARMOP_PRINT:
        for (uint16_t band = 0; band < std::size(kRfBands); ++band) {
            if (image.GetU16(kRfBandPresent + 2u * kRfBandStorage[band]).value_or(0) != 0) {
                std::fprintf(call.Out(), "%s\t%s\t%d\t%d\n", call.Name(), kRfBands[band].name,
                             StoredClass(image, kRfBandGmsk, band), StoredClass(image, kRfBandPsk, band));
            }
        }
        return TOKENSTATUS_GOOD;
    case PARMOP_GET: {
        AnswerWriter answer = call.Answer(0);
        // Answers four bands in this fixed order, each as a present flag and two classes; PGSM is
        // not answered.
        for (const uint16_t band : {kEgsm, uint16_t{2}, kGsm850, kPcs}) {
            answer.U16(image.GetU16(kRfBandPresent + 2u * kRfBandStorage[band]).value_or(0) != 0 ? 1 : 0);
            answer.S16(StoredClass(image, kRfBandGmsk, band));
            answer.S16(StoredClass(image, kRfBandPsk, band));
        }
        return TOKENSTATUS_GOOD;
    }
    default:
        return TOKENSTATUS_GOOD;
    }
}

} // namespace vrdn::sysparm
