/*
 * Checks each calibration record converter (version 1 to 2, 2 to 3, 3 to 5 and 5 to 6) against an
 * expected record assembled byte by byte with the offset helpers below. Each byte-mapping test
 * plants a marker in the target, converts a patterned source, builds the same planted record by
 * hand and compares every byte. A byte the converter should leave alone but overwrites, or one it
 * should write but skips, is reported by index. Smaller tests pin single traced values, the
 * rounding of halved entries, ignored source bands and unchanged sources.
 */
#include "rfcal/Conversions.h"
#include "rfcal/CalibRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

// Expected records are built here byte by byte from the offsets the record
// tables give, independently of the named-field code under test.
namespace rfcal {
namespace {

// Marker put in every target byte before conversion; an expected byte still holding it means the
// converter must not write there.
constexpr std::uint8_t kPlanted = 0x81;

template <typename Record> Record Filled(std::uint8_t value) {
    Record record;
    record.bytes.fill(value);
    return record;
}

// Byte i becomes (7 * i + seed) truncated to eight bits, so with seed 3 bytes 0, 1, 2 hold 3, 10,
// 17; a value repeats only 256 bytes later, so a copy from the wrong source offset shows up.
template <typename Record> Record Patterned(std::uint8_t seed) {
    Record record;
    for (std::size_t i = 0; i < record.bytes.size(); ++i) {
        record.bytes[i] = static_cast<std::uint8_t>(i * 7 + seed);
    }
    return record;
}

// Copies count raw bytes between records of possibly different versions; offsets are not
// range-checked, so each call must stay inside both byte arrays.
template <typename To, typename From>
void CopyBytes(To &to, std::size_t toOffset, const From &from, std::size_t fromOffset, std::size_t count) {
    std::copy_n(from.bytes.begin() + static_cast<std::ptrdiff_t>(fromOffset), count,
                to.bytes.begin() + static_cast<std::ptrdiff_t>(toOffset));
}

// Writes the low width bytes of value little-endian, lowest byte first; 1100 at width 2 becomes
// 0x4C then 0x04.
template <typename Record> void SetLe(Record &record, std::size_t offset, int width, std::uint32_t value) {
    for (int i = 0; i < width; ++i) {
        record.bytes[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// Walks from the highest byte down, shifting the running value up by eight each time; bytes 0x4C,
// 0x04 give 0x044C, which is 1100.
template <typename Record> std::uint32_t GetLe(const Record &record, std::size_t offset, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = (value << 8) | record.bytes[offset + static_cast<std::size_t>(i)];
    }
    return value;
}

// Compares index by index rather than whole arrays, so a failure names each wrong byte.
template <typename Record> void ExpectSameBytes(const Record &actual, const Record &expected) {
    for (std::size_t i = 0; i < actual.bytes.size(); ++i) {
        EXPECT_EQ(actual.bytes[i], expected.bytes[i]) << "record byte " << i;
    }
}

// Reference halving: the stored byte is read as int8_t and shifted right, so odd negatives round
// toward minus infinity; 0xFD (-3) gives -2 and 0x80 (-128) gives -64.
std::uint8_t Half(std::uint8_t stored) {
    return static_cast<std::uint8_t>(static_cast<std::int8_t>(stored) >> 1);
}

// ---- version 1 -> 2 ----

TEST(RfcalConvertVer1ToVer2, EveryByteFollowsTheMapping) {
    const auto v1 = Patterned<CalibMeasVer1>(3);
    auto v2 = Filled<CalibMeasVer2>(kPlanted);
    ConvertVer1ToVer2(v1, v2);

    // Unassigned bytes keep their default-constructed contents, which this expectation needs to be
    // zero across blocks A and B.
    CalibMeasVer2 expected;
    expected.bytes[0] = 2;
    expected.bytes[1] = 0;
    CopyBytes(expected, 2, v1, 2, 110); // offsets 2..111 alike
    // Blocks A and B (112..200) are 0; block C repeats v1's four values by
    // name: Flow (v1 118), FlowMid (117), FhighMid (119), Fhigh (120).
    for (std::size_t step = 0; step < 16; ++step) {
        // Each of the sixteen four-byte steps repeats the same four source bytes; step 5, for
        // example, fills 221..224.
        expected.bytes[201 + 4 * step + 0] = v1.bytes[118];
        expected.bytes[201 + 4 * step + 1] = v1.bytes[117];
        expected.bytes[201 + 4 * step + 2] = v1.bytes[119];
        expected.bytes[201 + 4 * step + 3] = v1.bytes[120];
    }
    CopyBytes(expected, 265, v1, 121, 47); // the tail, 144 bytes further on
    ExpectSameBytes(v2, expected);
}

TEST(RfcalConvertVer1ToVer2, RepeatedValuesAndSourceUnchanged) {
    // The uniform 0x11 source makes any leak of an unrelated v1 byte into the repeated or zeroed
    // blocks visible.
    auto v1 = Filled<CalibMeasVer1>(0x11);
    v1.bytes[118] = 5;    // TxVgaCompAtFlow
    v1.bytes[117] = 0xFD; // TxVgaCompAtFlowMid = -3
    const auto before = v1;
    CalibMeasVer2 v2;
    ConvertVer1ToVer2(v1, v2);
    for (std::size_t step = 0; step < 16; ++step) {
        EXPECT_EQ(v2.bytes[201 + 4 * step], 5);
        EXPECT_EQ(static_cast<std::int8_t>(v2.bytes[202 + 4 * step]), -3);
    }
    // Blocks A and B must be zero even though every unrelated source byte is 0x11.
    EXPECT_TRUE(std::all_of(v2.bytes.begin() + 112, v2.bytes.begin() + 201, [](auto b) { return b == 0; }));
    EXPECT_EQ(v1.bytes, before.bytes);
}

// ---- version 2 -> 3 ----

// Block A of version 2: 112 + 5 * frequency + temperature (five of each).
std::size_t Ver2BlockA(std::size_t freq5, std::size_t temp5) { return 112 + 5 * freq5 + temp5; }

TEST(RfcalConvertVer2ToVer3, EveryWrittenByteFollowsTheMappingAndBand3Stays) {
    const auto v2 = Patterned<CalibMeasVer2>(5);
    auto v3 = Filled<CalibMeasVer3>(kPlanted);
    ConvertVer2ToVer3(v2, v3);

    // Starts planted like the target, because the fourth band (780..1031) is never written and
    // must keep the marker.
    auto expected = Filled<CalibMeasVer3>(kPlanted);
    expected.bytes[0] = 3;
    expected.bytes[1] = 0;
    CopyBytes(expected, 2, v2, 2, 18); // AfcDac25c .. RxPgcRefVal
    expected.bytes[20] = 0;            // UnusedPaddingA
    CopyBytes(expected, 21, v2, 61, 3);
    // The 32 bytes from v2 offset 280, starting with RampUp1, land after the four bands at 1032.
    CopyBytes(expected, 1032, v2, 280, 32);
    const std::array<std::size_t, 4> temps{0, 1, 3, 4}; // M30m11, M10p9, P40p59, P60p80 in the five
    const std::array<std::size_t, 4> freqs{0, 1, 3, 4}; // Flow, FlowMid, FhighMid, Fhigh in the five
    // Bands 0, 1 and 2 get the same version 2 data at band starts 24, 276 and 528.
    for (std::size_t band = 0; band < 3; ++band) {
        const std::size_t b = 24 + 252 * band;
        CopyBytes(expected, b, v2, 20, 37); // RX segments .. RX temperature compensation
        // Band bytes 37..45 are zero in every band whatever v2 holds there.
        std::fill_n(expected.bytes.begin() + static_cast<std::ptrdiff_t>(b + 37), 9, 0);
        CopyBytes(expected, b + 46, v2, 64, 48); // TX VGA segments .. PA DC segments
        for (std::size_t f = 0; f < 4; ++f) {
            for (std::size_t t = 0; t < 4; ++t) {
                std::size_t freq = freqs[f];
                // Worked case: f = 1, t = 2 reads Ver2BlockA(2, 3) = 125 instead of Ver2BlockA(1,
                // 3) = 120 and writes band byte 94 + 4 + 2 = 100, the byte
                // FlowMidTakesTheCentreValue checks.
                if (f == 1 && t >= 2) {
                    freq = 2; // the upper two FlowMid values come from Fcenter
                }
                // Version 3 stores four frequencies of four temperatures, frequency-major,
                // dropping the middle temperature and the middle frequency of the five-by-five
                // version 2 block.
                expected.bytes[b + 94 + 4 * f + t] = v2.bytes[Ver2BlockA(freq, temps[t])];
            }
        }
        CopyBytes(expected, b + 110, v2, 137, 128); // the two runs of 64
        CopyBytes(expected, b + 238, v2, 266, 14);  // DAC limits and I/Q offsets
    }
    ExpectSameBytes(v3, expected);
}

TEST(RfcalConvertVer2ToVer3, FlowMidTakesTheCentreValue) {
    CalibMeasVer2 v2;
    v2.bytes[Ver2BlockA(1, 3)] = 5; // TxVgaTempCompP40p59FlowMid
    v2.bytes[Ver2BlockA(2, 3)] = 7; // TxVgaTempCompP40p59Fcenter
    // A nonzero RxPgcCompAtFlow shows that the zeroed run stays zero regardless of the source.
    v2.bytes[58] = 9;               // RxPgcCompAtFlow has no effect
    CalibMeasVer3 v3;
    ConvertVer2ToVer3(v2, v3);
    for (std::size_t band = 0; band < 3; ++band) {
        EXPECT_EQ(v3.bytes[24 + 252 * band + 100], 7);
        for (std::size_t i = 37; i < 45; ++i) {
            EXPECT_EQ(v3.bytes[24 + 252 * band + i], 0);
        }
    }
}

// ---- version 3 -> 5 ----

TEST(RfcalConvertVer3ToVer5, HalfRoundsDown) {
    // Input and expected HalfOf pairs; -1 to -1 and -3 to -2 show rounding toward minus infinity,
    // as in Half.
    const std::array<std::pair<int, int>, 6> cases{
        {{7, 3}, {-1, -1}, {-3, -2}, {-128, -64}, {127, 63}, {5, 2}}};
    for (const auto &[in, out] : cases) {
        EXPECT_EQ(HalfOf(static_cast<std::int8_t>(in)), out) << in;
    }
}

TEST(RfcalConvertVer3ToVer5, EveryWrittenByteFollowsTheMappingOthersKeepTheirValue) {
    const auto v3 = Patterned<CalibMeasVer3>(9);
    auto v5 = Filled<CalibMeasVer5>(kPlanted);
    ConvertVer3ToVer5(v3, v5);

    // Planted start: the fourth-band data, band byte 45, band bytes 312..321 and 335..339 and the
    // five band 2 values at 94 must all still hold the marker.
    auto expected = Filled<CalibMeasVer5>(kPlanted);
    expected.bytes[0] = 5;
    expected.bytes[1] = 0;
    CopyBytes(expected, 2, v3, 2, 11);
    expected.bytes[13] = 0;
    // hdr.size becomes 1100, the version 5 file size listed in the layout test.
    SetLe(expected, 14, 2, 1100);
    expected.bytes[16] = 5;
    const std::array<std::uint8_t, 8> maxima{0xE2, 0xF6, 0x0A, 0x28, 0x3C, 0x50, 0x50, 0x50};
    std::copy(maxima.begin(), maxima.end(), expected.bytes.begin() + 17);
    expected.bytes[25] = 0x44;
    // Maps the four version 3 rows onto rows 0, 1, 3 and 4 of the five-row version 5 tables; row 2
    // is zeroed below.
    const std::array<std::size_t, 4> rows{0, 1, 3, 4};
    for (std::size_t band = 0; band < 3; ++band) {
        const std::size_t to = 28 + 340 * band;
        const std::size_t from = 24 + 252 * band;
        CopyBytes(expected, to, v3, from, 45);
        CopyBytes(expected, to + 46, v3, from + 46, 48);
        if (band < 2) {
            // Only bands 0 and 1 get five 16-bit values first + step * k; band 0 gives 9262, 9331,
            // 9400, 9469, 9538.
            const std::uint32_t first = band == 0 ? 9262 : 4130;
            const std::uint32_t step = band == 0 ? 69 : 26;
            for (std::uint32_t k = 0; k < 5; ++k) {
                SetLe(expected, to + 94 + 2 * k, 2, first + step * k);
            }
        }
        for (std::size_t r = 0; r < 4; ++r) {
            for (std::size_t c = 0; c < 4; ++c) {
                // Transposes while halving: source byte 94 + 4 * c + r (frequency c, temperature
                // r) goes to row rows[r], column c; c = 0, r = 0 lands at band byte 104.
                expected.bytes[to + 104 + 4 * rows[r] + c] = Half(v3.bytes[from + 94 + 4 * c + r]);
            }
            for (std::size_t k = 0; k < 16; ++k) {
                expected.bytes[to + 132 + 16 * rows[r] + k] = Half(v3.bytes[from + 110 + 4 * k + r]);
            }
        }
        // Row 2 of both temperature tables, four and sixteen bytes, has no version 3 source and is
        // zero.
        std::fill_n(expected.bytes.begin() + static_cast<std::ptrdiff_t>(to + 104 + 8), 4, 0);
        std::fill_n(expected.bytes.begin() + static_cast<std::ptrdiff_t>(to + 132 + 32), 16, 0);
        for (std::size_t f = 0; f < 4; ++f) {
            for (std::size_t k = 0; k < 16; ++k) {
                // Sixteen steps of four frequencies become four frequency rows of sixteen halved
                // steps; source band byte 237 (k = 15, f = 3) lands at band byte 244 + 63.
                expected.bytes[to + 244 + 16 * f + k] = Half(v3.bytes[from + 174 + 4 * k + f]);
            }
        }
        CopyBytes(expected, to + 308, v3, from + 238, 4);
        SetLe(expected, to + 322, 2, 0);
        CopyBytes(expected, to + 324, v3, from + 242, 10);
        expected.bytes[to + 334] = 0;
    }
    // Independent fields after the three bands take scattered version 3 header bytes and its
    // trailing 32 bytes.
    expected.bytes[1051] = v3.bytes[13];
    CopyBytes(expected, 1052, v3, 14, 2);
    CopyBytes(expected, 1056, v3, 16, 4);
    CopyBytes(expected, 1061, v3, 21, 3);
    CopyBytes(expected, 1064, v3, 1032, 24);
    CopyBytes(expected, 1092, v3, 1056, 8);
    ExpectSameBytes(v5, expected);
}

TEST(RfcalConvertVer3ToVer5, HalvedAnchorsAndBand3HasNoInfluence) {
    auto v3 = Filled<CalibMeasVer3>(0);
    v3.bytes[24 + 94] = 0xFD;  // band 0 TxVgaTempCompM30m11Flow = -3
    // 172 - 110 = 62 gives step 15, temperature 2, so it lands in row rows[2] = 3, column 15,
    // halved from 5 to 2.
    v3.bytes[24 + 172] = 5;    // band 0 TxVgaTempCompP40p59_16
    v3.bytes[24 + 237] = 0x80; // band 0 TxVgaCompAtFhigh16
    CalibMeasVer5 v5;
    ConvertVer3ToVer5(v3, v5);
    EXPECT_EQ(static_cast<std::int8_t>(v5.bytes[28 + 104]), -2); // TxVgaTempFreqComp[0][0]
    EXPECT_EQ(v5.bytes[28 + 132 + 16 * 3 + 15], 2);              // TxVgaTempPwrComp[3][15]
    EXPECT_EQ(static_cast<std::int8_t>(v5.bytes[28 + 244 + 63]), -64);
    EXPECT_EQ(GetLe(v5, 14, 2), 1100u);

    // Rewriting all of the fourth band (780..1031) must leave the version 5 result byte for byte
    // equal.
    auto changedBand3 = v3;
    std::fill(changedBand3.bytes.begin() + 780, changedBand3.bytes.begin() + 1032, 0x5A);
    CalibMeasVer5 again;
    ConvertVer3ToVer5(changedBand3, again);
    EXPECT_EQ(again.bytes, v5.bytes);
}

// ---- version 5 -> 6 ----

TEST(RfcalConvertVer5ToVer6, EveryWrittenByteFollowsTheMappingOthersKeepTheirValue) {
    const auto v5 = Patterned<CalibMeasVer5>(11);
    auto v6 = Filled<CalibMeasVer6>(kPlanted);
    ConvertVer5ToVer6(v5, v6);

    auto expected = Filled<CalibMeasVer6>(kPlanted);
    expected.bytes[0] = 6;
    expected.bytes[1] = 0;
    CopyBytes(expected, 2, v5, 2, 11);
    expected.bytes[13] = 0;
    // hdr.size becomes 2184, the version 6 file size listed in the layout test.
    SetLe(expected, 14, 2, 2184);
    CopyBytes(expected, 16, v5, 16, 10);
    const std::array<std::uint32_t, 3> downlinkOffsets{225, 400, 950};
    // Element 2 of the version 5 channel list moves to the front; the others keep their order.
    const std::array<std::size_t, 5> uplinkOrder{2, 0, 1, 3, 4};
    for (std::size_t band = 0; band < 3; ++band) {
        // Each 340-byte version 5 band splits into a 412-byte dependent block from 28 and a
        // 260-byte independent block from 1368.
        const std::size_t dep = 28 + 412 * band;
        const std::size_t ind = 1368 + 260 * band;
        const std::size_t from = 28 + 340 * band;
        expected.bytes[dep] = 7;
        expected.bytes[dep + 1] = 7;
        CopyBytes(expected, dep + 4, v5, from, 28);
        CopyBytes(expected, dep + 36, v5, from + 28, 4);
        CopyBytes(expected, dep + 40, v5, from + 41, 4); // row 0: low LNA
        CopyBytes(expected, dep + 44, v5, from + 37, 4); // row 1: high LNA
        CopyBytes(expected, dep + 48, v5, from + 46, 32);
        CopyBytes(expected, dep + 84, v5, from + 78, 4);
        for (std::size_t k = 0; k < 5; ++k) {
            const std::uint32_t uplink = GetLe(v5, from + 94 + 2 * uplinkOrder[k], 2);
            SetLe(expected, dep + 88 + 2 * k, 2, uplink);
            // Downlink is uplink plus the band offset, truncated to 16 bits: band 1 turns 9400
            // into 9800, band 2 turns 65535 into 66485, kept as 949.
            SetLe(expected, dep + 122 + 2 * k, 2, (uplink + downlinkOffsets[band]) & 0xFFFF);
        }
        expected.bytes[dep + 132] = 5;
        CopyBytes(expected, dep + 136, v5, from + 244, 64);
        CopyBytes(expected, dep + 392, v5, from + 322, 2);
        for (std::size_t i = 0; i < 5; ++i) {
            // Ten interleaved source bytes are split: even ones go to dep+396..400, odd ones to
            // dep+401..405.
            expected.bytes[dep + 396 + i] = v5.bytes[from + 324 + 2 * i];
            expected.bytes[dep + 401 + i] = v5.bytes[from + 325 + 2 * i];
        }
        expected.bytes[dep + 410] = v5.bytes[from + 334];

        expected.bytes[ind + 12] = v5.bytes[1048 + band];
        CopyBytes(expected, ind + 13, v5, from + 32, 5);
        CopyBytes(expected, ind + 20, v5, from + 82, 12);
        CopyBytes(expected, ind + 32, v5, from + 132, 112);
        for (std::size_t j = 0; j < 7; ++j) {
            // Seven four-byte rows from source band byte 104 spread to a 16-byte row stride; the
            // other twelve bytes of each row keep the marker.
            CopyBytes(expected, ind + 144 + 16 * j, v5, from + 104 + 4 * j, 4);
        }
        CopyBytes(expected, ind + 256, v5, from + 308, 4);
    }
    expected.bytes[1264] = v5.bytes[1051];
    CopyBytes(expected, 1266, v5, 1052, 2);
    CopyBytes(expected, 1268, v5, 1056, 4);
    CopyBytes(expected, 1273, v5, 1061, 3);
    CopyBytes(expected, 2148, v5, 1064, 24);
    CopyBytes(expected, 2176, v5, 1092, 8);
    ExpectSameBytes(v6, expected);
}

TEST(RfcalConvertVer5ToVer6, ChannelExamples) {
    CalibMeasVer5 v5;
    const std::array<std::uint32_t, 5> uplink{9262, 9331, 9400, 9469, 9538};
    for (std::size_t k = 0; k < 5; ++k) {
        SetLe(v5, 28 + 340 + 94 + 2 * k, 2, uplink[k]); // band 1
    }
    SetLe(v5, 28 + 680 + 94 + 2 * 2, 2, 65535); // band 2, element 2 becomes element 0
    CalibMeasVer6 v6;
    ConvertVer5ToVer6(v5, v6);
    // Element 2 (9400) moves first, and each downlink adds band 1's offset of 400.
    const std::array<std::uint32_t, 5> expectedUplink{9400, 9262, 9331, 9469, 9538};
    const std::array<std::uint32_t, 5> expectedDownlink{9800, 9662, 9731, 9869, 9938};
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(GetLe(v6, 28 + 412 + 88 + 2 * k, 2), expectedUplink[k]);
        EXPECT_EQ(GetLe(v6, 28 + 412 + 122 + 2 * k, 2), expectedDownlink[k]);
    }
    // 65535 + 950 = 66485, which masked to 16 bits is 949.
    EXPECT_EQ(GetLe(v6, 28 + 824 + 122, 2), 949u);
}

TEST(RfcalConversions, SourceRecordsStayUnchanged) {
    const auto v2 = Patterned<CalibMeasVer2>(1);
    const auto v3 = Patterned<CalibMeasVer3>(2);
    const auto v5 = Patterned<CalibMeasVer5>(3);
    // Copies go into the converters and are compared with the const originals afterwards; each
    // must still match byte for byte.
    auto v2Copy = v2;
    auto v3Copy = v3;
    auto v5Copy = v5;
    CalibMeasVer3 t3;
    CalibMeasVer5 t5;
    CalibMeasVer6 t6;
    ConvertVer2ToVer3(v2Copy, t3);
    ConvertVer3ToVer5(v3Copy, t5);
    ConvertVer5ToVer6(v5Copy, t6);
    EXPECT_EQ(v2Copy.bytes, v2.bytes);
    EXPECT_EQ(v3Copy.bytes, v3.bytes);
    EXPECT_EQ(v5Copy.bytes, v5.bytes);
}

} // namespace
} // namespace rfcal
