/*
 * Checks the transmit power keywords. Each line case runs optional setup text and one keyword
 * line, then compares the bytes written with "offset: bytes" groups. Each print case compares the
 * printed form of a small setup. The channel adjustment cases build their expectations with Slots,
 * since one line can fill hundreds of four-byte slots across a wrapped ARFCN range.
 */
#include <gtest/gtest.h>

#include <string>

#include "RfSession.h"

namespace sysparm_test {
namespace {

// "offset: bytes" for n slots of the adjustment table from a first offset.
std::string Slots(std::size_t first, int n, const std::string &slot) {
    // Every slot repeats after a single offset, so Slots(100, 2, "AA BB") gives "100: AA BB AA
    // BB". A run that is split in the table needs two calls joined with ";".
    std::string text = std::to_string(first) + ":";
    for (int i = 0; i < n; ++i) {
        text += " " + slot;
    }
    return text;
}

TEST(TxPowerKeywords, PowerTableCases) {
    // The first case's values go to tables 304 bytes apart, with 4 at 28112 before 3 at 28416, and
    // the four values 2 1 3 2 appear as the two bytes 32 21. Values are little-endian, so 300 is
    // 2C 01 and -32 is E0 FF, while TX_TA_ADJUST keeps a single byte and stores -8 as F8.
    const LineCase cases[] = {
        {"", "TX_POWER_PARM DCS 8PSK 3 1 2 3 4 5 2 1 3 2 1", 0, 0, 1,
         "27200: 01 00; 27504: 02 00; 28112: 04 00; 28416: 03 00; 28720: 05 00; 29024: 32 21; 29328: 01 00"},
        {"", "TX_POWER_PARM DCS 8PSK 3 1 2 3 4 5 2 3 3 2 1", 6, 11, 1, ""},
        {"", "TX_POWER_PARM GSM GMSK 19 1 2 3 4 5 2 1 3 2 1", 6, 4, 1, ""},
        {"", "TX_POWER_PARM GSM GMSK 0 1 2 3 4 5 6 1 3 2 1", 6, 10, 1, ""},
        {"", "TX_POWER_PARM GSM GMSK 0 1 2 3 4 5 5 5 5 6 1", 6, 13, 1, ""},
        {"", "TX_POWER_PARM GSM GMSK 0 1 2 3 4 5 5 5 5 5 3", 6, 14, 1, ""},
        {"", "TX_POWER_PARM GSM QPSK 0 1 2 3 4 5 5 5 5 5 2", 7, 3, 1, ""},
        {"", "TX_TRDR0 8PSK 300", 0, 0, 1, "31240: 2C 01"},
        {"TX_TRDR0 GMSK 100\n", "TX_TRDR0 GMSK 600", 6, 3, 1, "31238: 00 00"},
        {"", "TX_TRDR0 QPSK 100", 7, 2, 1, ""},
        {"", "TX_TRDR_ADJUST GMSK -32", 0, 0, 1, "31242: E0 FF"},
        {"", "TX_TRDR_ADJUST 8PSK 33", 6, 3, 1, ""},
        {"", "TX_TA_ADJUST PCS 8PSK -8", 0, 0, 1, "31253: F8"},
        {"", "TX_TA_ADJUST GMSK GMSK 1", 7, 2, 1, ""},
        {"TX_TA_ADJUST GSM GMSK 5\n", "TX_TA_ADJUST GSM GMSK 9", 6, 4, 1, "31246: 00"},
        {"", "TX_PROFILE_UP0 GMSK 1 2 3 4 5 6 7 8 9 10 11 12 13", 0, 0, 1,
         "29512: 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00 09 00 0A 00 0B 00 0C 00 0D 00"},
        {"", "TX_PROFILE_UP2 8PSK 1 2 3 4 5 6 7 8 9 10 11", 0, 0, 1,
         "29634: 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00 09 00 0A 00 0B 00"},
        {"", "TX_PROFILE_DN5 8PSK 1 2 3 4 5 6 7 8", 0, 0, 1,
         "30000: 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00"},
        {"", "TX_PROFILE_DN5 8PSK x 2 3 4 5 6 7 8", 7, 3, 1, ""},
        {"", "TX_PROFILE_UP1 GMSK 1 2 3", 3, 13, 1, ""},
        {"", "MIXED_TX_PROFILE_UP GMSK 19 1 2 3 4 5 6 7 8", 6, 3, 1, ""},
        {"", "MIXED_TX_PROFILE_DN 8PSK 18 1 2 3 4 5 6 7 8", 0, 0, 1,
         "31216: 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00"},
        {"", "TX_POWER_ADJUST_SELECT GSM GMSK 1 1 1 1 3 1 1 1 1 1 1 1 1 1 1 1 1 1 1", 6, 8, 1,
         "42780: 01 01 01 01"},
        {"", "TX_POWER_ADJUST_SELECT PCS 8PSK 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2", 0, 0, 1,
         "42913: 02 02 02 02 02 02 02 02 02 02 02 02 02 02 02 02 02 02 02"},
    };
    CheckLineCases(cases);
}

TEST(TxPowerKeywords, AdjustmentByChannelCases) {
    // ARFCN 512 to 600 is 89 channels. The first DCS slot sits 125 slots (500 bytes) past the
    // table start at 35012, after GSM channels 0 to 124. Each slot holds the three adjustments and
    // a zero byte, so 1 -2 3 gives 01 FE 03 00.
    const std::string dcs = Slots(35512, 89, "01 FE 03 00");
    // A range from 1000 to 10 wraps: it gives 11 slots for channels 0 to 10 and 24 slots for 1000
    // to 1023, placed apart in the table.
    const std::string wrap = Slots(38896, 11, "FF 00 01 00") + ";" + Slots(40992, 24, "FF 00 01 00");
    // 548 slots cover the whole GMSK table: 125 GSM channels 0 to 124, 49 channels 975 to 1023 and
    // 374 DCS channels 512 to 885.
    const std::string whole = Slots(35012, 548, "01 01 01 00");
    // PCS 512 maps to slot 672 and PCS 810 to slot 970, 298 slots on, which matches the ARFCN
    // difference. The setup write at 512 stays beside the new one.
    const std::string pcs =
        Slots(35012 + 4 * 672, 1, "7F 80 00 00") + ";" + Slots(35012 + 4 * 970, 1, "7F 80 00 00");
    // Ranges are checked against the band, so DCS 511 and PCS 811 are refused, as are ARFCN 1024
    // and an adjustment of 128 or -129.
    const LineCase cases[] = {
        {"", "TX_POWER_ADJUST DCS GMSK 512 600 1 -2 3", 0, 0, 1, dcs.c_str()},
        {"", "TX_POWER_ADJUST GSM 8PSK 1000 10 -1 0 1", 0, 0, 1, wrap.c_str()},
        // A GSM range from a low to a high ARFCN also covers the DCS slots.
        {"", "TX_POWER_ADJUST GSM GMSK 0 1023 1 1 1", 0, 0, 1, whole.c_str()},
        {"TX_POWER_ADJUST PCS GMSK 512 512 127 -128 0\n", "TX_POWER_ADJUST PCS GMSK 810 810 127 -128 0", 0, 0,
         1, pcs.c_str()},
        {"", "TX_POWER_ADJUST GSM GMSK 1000 980 1 1 1", 0, 0, 1, ""},
        {"", "TX_POWER_ADJUST DCS GMSK 511 600 1 1 1", 6, 4, 1, ""},
        {"", "TX_POWER_ADJUST PCS 8PSK 512 811 1 1 1", 6, 5, 1, ""},
        {"", "TX_POWER_ADJUST GSM850 GMSK 127 130 1 1 1", 6, 4, 1, ""},
        {"", "TX_POWER_ADJUST GSM GMSK 125 0 1 1 1", 6, 4, 1, ""},
        {"", "TX_POWER_ADJUST GSM GMSK 0 1024 1 1 1", 6, 5, 1, ""},
        {"", "TX_POWER_ADJUST GSM GMSK 0 1 128 1 1", 6, 6, 1, ""},
        {"", "TX_POWER_ADJUST GSM GMSK 0 1 1 1 -129", 6, 8, 1, ""},
        {"", "TX_POWER_ADJUST GSM QPSK 0 1 1 1 1", 7, 3, 1, ""},
    };
    CheckLineCases(cases);
}

TEST(TxPowerKeywords, PrintForms) {
    std::string profile;
    // Builds the eleven values 1 to 11 given to TX_PROFILE_UP2, each after a tab as the print puts
    // them.
    for (int i = 1; i <= 11; ++i) {
        profile += "\t" + std::to_string(i);
    }
    // The expected output shows the profile line printed under GSM, GSM850 and PCS with the same
    // values, and zero profiles for rows never set. TX_POWER_ADJUST ranges are split around the
    // ones that were set: GSM 8PSK 1000 to 10 prints with 975 to 999 before it and 11 to 124 after
    // it, and DCS 512 to 600 is followed by 601 to 885 at zero.
    const PrintCase cases[] = {
        {"TX_POWER_PARM DCS 8PSK 3 1 2 3 4 5 2 1 3 2 1\nTX_TRDR0 GMSK 100\nTX_TRDR_ADJUST 8PSK -3\n"
         "TX_TA_ADJUST PCS 8PSK -8\nTX_PROFILE_UP2 8PSK 1 2 3 4 5 6 7 8 9 10 11\n"
         "MIXED_TX_PROFILE_DN 8PSK 18 1 2 3 4 5 6 7 8\n"
         "TX_POWER_ADJUST_SELECT PCS 8PSK 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2\n",
         5,
         {"\n//" + std::string(83, '*') + "\n// Setup Tx Power Parameter tables\n",
          "TX_POWER_PARM     DCS\t8PSK\t3\t1\t2\t4\t3\t5\t2\t1\t3\t2\t1\n",
          "TX_POWER_PARM     PCS\t8PSK\t18\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\n\n//" + std::string(83, '*') +
              "\n\n",
          "TX_TRDR0\tGMSK 100\nTX_TRDR0\t8PSK 0\n", "TX_TRDR_ADJUST\tGMSK\t0\nTX_TRDR_ADJUST\t8PSK\t-3\n",
          "\n//*********************** TX_TA_ADJUST ***********************************\n",
          "TX_TA_ADJUST     PCS\t8PSK\t-8\n\n//" + std::string(59, '*') + "\n",
          "\n\n//             BAND   MODU   D1     D2", "TX_PROFILE_UP2\t     GSM\t8PSK" + profile + "\n",
          "TX_PROFILE_UP2\t  GSM850\t8PSK" + profile + "\n",
          "TX_PROFILE_UP2\t     PCS\t8PSK" + profile + "\n",
          "TX_PROFILE_UP5\t     PCS\t8PSK\t0\t0\t0\t0\t0\t0\t0\t0\n\n",
          "TX_PROFILE_DN0\t     GSM\tGMSK\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\n",
          "MIXED_TX_PROFILE_DN\t     GSM\t8PSK\t18\t1\t2\t3\t4\t5\t6\t7\t8\n\n\n",
          "TX_POWER_ADJUST_SELECT\tPCS\t8PSK\t2\t2\t2\t2\t2\t2\t2\t2\t2\t2\t2\t2\t2\t2\t2\t2\t2\t2\t2\t\n"},
         {"TX_PROFILE_UP2\t     GSM\tGMSK\t1"}},
        {"TX_POWER_ADJUST DCS GMSK 512 600 1 -2 3\nTX_POWER_ADJUST GSM 8PSK 1000 10 -1 0 1\n",
         5,
         {"\n//------------------- POWER_ADJUST --------------------\n//\t\tBand\tModu\tARFCN1 ARFCN2 ADJ_0 "
          "ADJ_1 "
          "ADJ_2\n",
          "\nTX_POWER_ADJUST\tGSM\tGMSK\t975\t124\t0\t0\t0\t\n",
          "\nTX_POWER_ADJUST\tGSM\t8PSK\t975\t999\t0\t0\t0\t\nTX_POWER_ADJUST\tGSM\t8PSK\t1000\t10\t-"
          "1\t0\t1\t\n"
          "TX_POWER_ADJUST\tGSM\t8PSK\t11\t124\t0\t0\t0\t\n",
          "\nTX_POWER_ADJUST\tDCS\tGMSK\t512\t600\t1\t-2\t3\t\nTX_POWER_"
          "ADJUST\tDCS\tGMSK\t601\t885\t0\t0\t0\t\n",
          "\nTX_POWER_ADJUST\tPCS\t8PSK\t512\t810\t0\t0\t0\t\n\n"},
         {}},
    };
    CheckPrintCases(cases);
}

} // namespace
} // namespace sysparm_test
