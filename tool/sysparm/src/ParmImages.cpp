/*
 * Prepares the two parameter images held in the compiler state. LoadDefaultSysparm clears them and
 * writes fixed defaults into the independent image: a table of runs, each of one value width, then
 * the repeated WHOLE_SET blocks. StampHeadersAndChecksums writes both header words and the
 * word-XOR checksums over the images. ComputeImeiCheckDigit and ImageKindOfType are standalone
 * helpers.
 */
#include "ParmImages.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace vrdn::sysparm {

namespace {
enum class Width : uint8_t { U8, U16, U32 };

// One run of defaults: consecutive values from an independent image offset.
struct DefaultRun {
    // Independent-image byte offset of the first value; later values follow without gaps.
    uint32_t offset;
    Width width;
    // Written in order, and each value is cut to the run's width, so the 12-value U32 run covers
    // 48 bytes.
    std::initializer_list<uint32_t> values;
};

// clang-format off
const DefaultRun kDefaults[] = {
    {27078, Width::U16, {3}},                                         // ACTIVE_CINDEX_LIMIT
    {26676, Width::U16, {81, 57, 27, 28, 32}},                        // MON_GAIN_LO .. SAT_THRESH_GAIN_HI
    {34146, Width::U16, {1750, 2030, 23, 48, 5319, 7069, 40, 2, 70}}, // the _HR thresholds
    {34164, Width::U16, {1750, 2030, 23, 48, 5319, 7069, 40, 2, 70}}, // the _DTX_HR thresholds
    {34182, Width::U16, {12, 4, 16}},                                 // SID_THRESH0_HR .. AGC_MAXSTEPUP_DB16_HR
    {34188, Width::U16, {430, 0, 7}},                                 // AFS
    {34194, Width::U16, {532, 0, 6}},                                 // AHS
    {34200, Width::U16, {2000, 5000, 2000, 3000, 2000, 5000}},        // DISTANCE_AFS
    {34212, Width::U16, {2000, 5000, 2000, 2000, 2000, 1500, 2000, 5000}}, // DISTANCE_AHS
    {34768, Width::U32, {0, 7595428, 7595428, 0, 7626788, 7626788,
                         0, 6536612, 6536612, 0, 7613348, 7613348}},  // RF_*_RXIF / TXIF
    {33706, Width::U8, {30, 31, 97, 191, 247, 0, 0, 0, 12, 0, 0, 0, 0, 0, 10, 10}}, // SIM_PROFILE
    {33738, Width::U8, {1}},                                          // FFS_SD_SLOT_NUM
    {24440, Width::U16, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10}},    // CLASS_UMTS_BAND_MCAP
    {24724, Width::U16, {0xFFFF}},                                    // HSDPA_PHY_CATEGORY
    {24728, Width::U16, {1, 1}},                                      // DARP, UPLINK_8PSK
    {72122, Width::U16, {31}},                                        // RXSAMP_CNT
    {72124, Width::U16, {0, 3, 4, 6, 7, 7, 8, 9}},                    // TXPWR_CUTBACK and the words after it
    {31232, Width::U16, {0, 1023}},                                   // RFCAL_TX_PED, RFCAL_TX_PED_THRESHOLD
};

// The nine WHOLE_SET rows (and the nine DTX ones): elements 0..7 of set i take value i.
constexpr uint32_t kWholeSetStart = 34228;
constexpr uint32_t kDtxWholeSetStart = 34480;
// Set i starts kWholeSetBytes (28) bytes after set i-1, so the nine sets span 252 bytes and the
// normal sets end exactly at kDtxWholeSetStart (34228 + 252 = 34480).
constexpr uint16_t kWholeSetValues[] = {3200, 8192, 30, 70, 125, 5000, 32767, 24, 6};
// clang-format on
constexpr uint32_t kWholeSetBytes = 28;
// Only the first 8 of each set's 14 words get a default; words 8..13 stay as cleared. Example: set
// 2 writes 30 to offsets 34284..34298.
constexpr uint32_t kWholeSetDefaulted = 8;

void WriteRun(ImageView &image, const DefaultRun &run) {
    uint32_t offset = run.offset;
    for (const uint32_t value : run.values) {
        switch (run.width) {
        case Width::U8:
            image.PutU8(offset, static_cast<uint8_t>(value));
            offset += 1;
            break;
        case Width::U16:
            image.PutU16(offset, static_cast<uint16_t>(value));
            offset += 2;
            break;
        case Width::U32:
            image.PutU32(offset, value);
            offset += 4;
            break;
        }
    }
}
} // namespace

// Pairs bytes low byte first. Example: {0x01, 0x02, 0x03} gives 0x0201 ^ 0x0003 = 0x0202. An empty
// buffer gives 0.
uint16_t ComputeWordXor(std::span<const uint8_t> bytes) {
    uint16_t sum = 0;
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        sum ^= static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8));
    }
    if (i < bytes.size()) {
        sum ^= bytes[i];
    }
    return sum;
}

// Doubles the digits at odd indexes, turning a two-digit product into its digit sum, then returns
// what brings the total to a multiple of 10. Example: 49015420323751 sums to 52, giving 8. Invalid
// input also gives 0, like a real check digit of 0.
uint16_t ComputeImeiCheckDigit(const char *digits) {
    if (digits == nullptr || std::strlen(digits) != 14) {
        return 0;
    }
    unsigned sum = 0;
    for (std::size_t i = 0; i < 14; ++i) {
        if (digits[i] < '0' || digits[i] > '9') {
            return 0;
        }
        unsigned d = static_cast<unsigned>(digits[i] - '0');
        if (i % 2 == 1) {
            d *= 2;
            d = d / 10 + d % 10;
        }
        sum += d;
    }
    return static_cast<uint16_t>((10 - sum % 10) % 10);
}

void LoadDefaultSysparm(CompilerState &state) {
    // Clearing is finished before any default is written, so no default is erased. The dependent
    // image gets no defaults and stays all zeros.
    if (state.areaOutsideImagesWritten) {
        std::fill(state.area.begin(), state.area.end(), uint8_t{0});
        state.areaOutsideImagesWritten = false;
    } else {
        for (const ImageKind kind : {ImageKind::Independent, ImageKind::Dependent}) {
            auto bytes = state.View(kind).Bytes();
            std::fill(bytes.begin(), bytes.end(), uint8_t{0});
        }
    }
    ImageView image = state.Independent();
    for (const DefaultRun &run : kDefaults) {
        WriteRun(image, run);
    }
    for (const uint32_t start : {kWholeSetStart, kDtxWholeSetStart}) {
        for (uint32_t set = 0; set < std::size(kWholeSetValues); ++set) {
            for (uint32_t e = 0; e < kWholeSetDefaulted; ++e) {
                image.PutU16(start + set * kWholeSetBytes + 2 * e, kWholeSetValues[set]);
            }
        }
    }
}

void StampHeadersAndChecksums(CompilerState &state) {
    ImageView independent = state.Independent();
    ImageView dependent = state.Dependent();
    // Headers go in first so that both checksums include them.
    independent.PutU16(0, kIndependentHeader);
    dependent.PutU16(0, kDependentHeader);
    // The independent checksum slot lies inside the summed span (71654 < 72238). It is zeroed
    // first so the old checksum does not feed into the new one.
    independent.PutU16(kIndependentChecksumOffset, 0);
    independent.PutU16(kIndependentChecksumOffset,
                       ComputeWordXor(independent.Bytes().first(kIndependentChecksumSpan)));
    // The dependent checksum covers only the bytes before its own slot, so that slot needs no
    // zeroing.
    dependent.PutU16(kDependentChecksumOffset,
                     ComputeWordXor(dependent.Bytes().first(kDependentChecksumOffset)));
}

// When false is returned, kind is left untouched.
bool ImageKindOfType(int type, ImageKind *kind) {
    switch (type) {
    case 1:
        *kind = ImageKind::Independent;
        return true;
    case 2:
        *kind = ImageKind::Dependent;
        return true;
    case 3:
    case 4:
        *kind = ImageKind::Area;
        return true;
    default:
        return false;
    }
}

} // namespace vrdn::sysparm
