/*
 * Table-driven checks that feed single keyword lines for the filter, calibration, conversion and
 * scale tables to CheckLineCases, and whole texts to CheckPrintCases to check the printed form.
 * Each line case gives text that runs first, the line under test, three numbers and the expected
 * bytes as "offset: bytes" groups joined by semicolons. Several cases use that setup text to start
 * or fill a list, so that the line under test lands after earlier entries or runs past the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "RfSession.h"

namespace sysparm_test {
namespace {

TEST(TableKeywords, FilterCases) {
    // PCM_FILTER_ENABLE 1..18 writes byte 1028 of each mode record.
    std::string enable;
    // Builds the expected bytes for PCM_FILTER_ENABLE as one group per mode record, since the
    // values land 1436 bytes apart rather than side by side.
    for (int mode = 0; mode < 18; ++mode) {
        char one[32];
        // The record for mode m starts at 44592 + 1436 * m and the enable byte sits 1028 into it.
        // Mode 0 gives 45620 with value 01, and mode 17 gives 44592 + 24412 + 1028 = 70032 with
        // value 12, the hex form of 18.
        std::snprintf(one, sizeof one, "%d: %02X 00;", 44592 + 1436 * mode + 1028, mode + 1);
        enable += one;
    }
    // Numbers(1, 18) expands to the values 1 through 18, as the printed form in PrintForms shows,
    // so mode m gets the value m + 1.
    const std::string enableLine = "PCM_FILTER_ENABLE " + Numbers(1, 18);
    // Filter coefficients are expected in reverse order: the first case's 1 2 3 4 5 appear at
    // 45632 as the little-endian words 5 4 3 2 1. The 0x10000 case keeps the four values before
    // the refused fifth, written reversed at 47084.
    const LineCase cases[] = {
        {"", "PCM_DL_FILTER 0 2 1 2 3 4 5", 0, 0, 1, "45632: 05 00 04 00 03 00 02 00 01 00"},
        {"", "PCM_DL_FILTER 18 1 1 2 3 4 5", 6, 2, 1, ""},
        {"", "PCM_UL_FILTER 0 3 1 2 3 4 5", 6, 3, 1, ""},
        {"", "PCM_UL_FILTER 1 1 1 2 3 4 0x10000", 6, 8, 1, "47084: 04 00 03 00 02 00 01 00"},
        {"", "SIDETONE_FILTER 2 1 1 2 3 4 5", 0, 0, 1, "48458: 05 00 04 00 03 00 02 00 01 00"},
        {"", enableLine.c_str(), 0, 0, 1, enable.c_str()},
        {"", "PCM_UL_BIQUAD_OUTPUT_GAIN 0xFFFF 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", 0, 0, 1, "45668: FF FF"},
        {"", "PCM_DL_BIQUAD_GAIN 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17", 3, 18, 1, ""},
    };
    CheckLineCases(cases);
}

TEST(TableKeywords, CalibrationAndConversionCases) {
    // Sixteen full CAL_ADC_TEMP lines of sixteen values fill the list, so one more value in the
    // line under test is expected to be refused.
    const std::string adcFull = Repeat("CAL_ADC_TEMP " + Numbers(1, 16) + "\n", 16, "");
    // Twenty-four CAL_TEMP_DELTA pairs fill that list in the same way.
    const std::string deltaFull = Repeat("CAL_TEMP_DELTA 1 2\n", 24, "");
    // Two lines of 65 values (0 through 64) fill the GSM GMSK conversion list. The GSM 8PSK case
    // shows that another band and modulation pair keeps its own list, starting at 788, which is
    // 256 bytes past GSM GMSK's 532.
    const std::string dbFull = Repeat("TX_DB_CONVERT GSM GMSK " + Numbers(0, 64) + "\n", 2, "");
    // List keywords continue after earlier lines: with "CAL_ADC_TEMP 1" run first, the next value
    // goes to 24788, one 16-bit word after the list start at 24786. Signed values are stored in
    // two's complement, so -2 appears as FE FF and -127 in one byte as 81. BATT_LEVEL_TABLE writes
    // its value count before the values, so three values give 03 00 followed by 01 00 02 00 03 00.
    const LineCase cases[] = {
        {"", "CAL_ADC_TEMP 1 -2 3", 0, 0, 1, "24786: 01 00 FE FF 03 00"},
        {"CAL_ADC_TEMP 1\n", "CAL_ADC_TEMP 2", 0, 0, 1, "24788: 02 00"},
        {"", "CAL_ADC_TEMP 5 x 7", 7, 3, 1, "24786: 05 00 05 00"},
        {"", "CAL_ADC_TEMP 40000", 6, 2, 1, ""},
        {"", "CAL_ADC_TEMP 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17", 4, 16, 1, ""},
        {adcFull.c_str(), "CAL_ADC_TEMP 1", 4, 2, 1, ""},
        {"", "CAL_ADC_TEMP2 7", 0, 0, 1, "25298: 07 00"},
        {"", "CAL_TEMP_DELTA 1 2", 0, 0, 1, "25810: 01 00; 25858: 02 00"},
        {deltaFull.c_str(), "CAL_TEMP_DELTA 1 2", 4, 1, 1, ""},
        {"", "AUDIO_ALIGN_IN 1 159", 0, 0, 1, "25956: 01 00 9F 00"},
        {"", "AUDIO_ALIGN_OUT 160 1", 6, 2, 1, ""},
        {"", "TXSCALE_VOLTS 1 2 3", 0, 0, 1, "25972: 01 00 02 00 03 00"},
        {"", "TXSCALE_TEMPS 4 5 6", 0, 0, 1, "25978: 04 00 05 00 06 00"},
        {"", "TXSCALE_TABLE PCS 8PSK 3 2 -127 0 127", 0, 0, 1, "26490: 81 00 7F"},
        {"", "TXSCALE_TABLE GSM GMSK 0 0 1 128 1", 6, 7, 1, "25986: 01 00 01"},
        {"", "TXSCALE_TABLE GSM GMSK 4 0 1 1 1", 6, 4, 1, ""},
        {"", "TXSCALE_TABLE_SELECT DCS GMSK 0 1 2 0 1 2 0 1 2 0 1 2 0 1 2 0 1 2 2", 0, 0, 1,
         "26536: 00 01 02 00 01 02 00 01 02 00 01 02 00 01 02 00 01 02 02"},
        {"", "TXSCALE_TABLE_SELECT GSM 8PSK 1 1 1 1 3 1 1 1 1 1 1 1 1 1 1 1 1 1 1", 6, 8, 1,
         "26517: 01 01 01 01 00 01 01 01 01 01 01 01 01 01 01 01 01 01 01"},
        {"", "BATT_LEVEL_TABLE 1 2 3", 0, 0, 1, "26968: 03 00 01 00 02 00 03 00"},
        {"", "BATT_LEVEL_TABLE 1 2 3 4 5 6 7 8 9 10 11", 4, 10, 1, ""},
        {"MSTYPE PC_CARD\n", "BATT_LEVEL_TABLE 1", 13, 0, 1, ""},
        {"", "BATT_TEMP_TABLE 1 2 3 4 5", 0, 0, 1, "26996: 05 00 01 00 02 00 03 00 04 00 05 00"},
        {"", "RXLEV_COMP 5 -3", 0, 0, 2, "4916: FD"},
        {"", "RXLEV_COMP 971 1", 6, 2, 2, ""},
        {"", "RXLEV_COMP 1 128", 6, 3, 2, ""},
        {"", "TX_DB_CONVERT GSM GMSK 1 2 3", 0, 0, 2, "532: 01 00 02 00 03 00"},
        {"TX_DB_CONVERT PCS 8PSK 5\n", "TX_DB_CONVERT PCS 8PSK 1 0xFFFF", 0, 0, 2, "2326: 01 00 FF FF"},
        {dbFull.c_str(), "TX_DB_CONVERT GSM GMSK 9", 4, 4, 2, ""},
        {dbFull.c_str(), "TX_DB_CONVERT GSM 8PSK 7", 0, 0, 2, "788: 07 00"},
        {"", "TX_DB_CONVERT GSM GMSK 1 x", 7, 5, 2, "532: 01 00"},
        {"RFIC VDX5812\n", "TXOLC_CONVERT_8PSK DCS HI_BIAS 1 2", 0, 0, 2, "3252: 01 00 02 00"},
        {"RFIC VDX5812\n", "TXOLC_CONVERT_8PSK DCS 8PSK 1", 7, 3, 2, ""},
        {"", "TXOLC_CONVERT_8PSK DCS HI_BIAS 1", 12, 0, 2, ""},
        {"RFIC VDX5812\n", "TX_OLC_PARM PCS 18 1 2", 0, 0, 1, "27838: 01 00; 27990: 02 00"},
        {"RFIC VDX5812\n", "TX_OLC_PARM GSM 19 1 2", 6, 3, 1, ""},
    };
    CheckLineCases(cases);
}

// Each print case gives setup text, a number, fragments expected in the printed output and a final
// list, which is empty here.
TEST(TableKeywords, PrintForms) {
    // CAL_ADC_TEMP prints all sixteen of its values, so the three given ones are followed by
    // thirteen zeros, each with its tab.
    std::string zeros;
    for (int i = 0; i < 13; ++i) {
        zeros += "0\t";
    }
    // The expected fragments show that a print lists whole tables, not only what was set.
    // PCM_DL_FILTER prints every group of each mode down to mode 17, and CAL_TEMP_DELTA adds a
    // zero pair after the one that was set. RXLEV_COMP ends with a 970 0 entry, and TX_DB_CONVERT
    // pads the given words with zeros.
    const PrintCase cases[] = {
        {"PCM_DL_FILTER 0 2 1 2 3 4 5\nSIDETONE_FILTER 2 1 1 2 3 4 5\nPCM_FILTER_ENABLE " + Numbers(1, 18) +
             "\nCAL_ADC_TEMP 1 -2 3\nCAL_TEMP_DELTA 1 2\nAUDIO_ALIGN_IN 1 159\nTXSCALE_VOLTS 1 2 3\n"
             "TXSCALE_TABLE PCS 8PSK 3 2 -127 0 127\nTXSCALE_TABLE_SELECT DCS GMSK 0 1 2 0 1 2 0 1 2 0 1 2 0 "
             "1 2 0 1 2 "
             "2\nBATT_TEMP_TABLE 1 2 3 4 5\nRFIC VDX5812\nTX_OLC_PARM PCS 18 1 2\n",
         5,
         {"PCM_DL_FILTER\t0\t1\t0x0000\t0x0000\t0x0000\t0x0000\t0x0000\n"
          "PCM_DL_FILTER\t0\t2\t0x0001\t0x0002\t0x0003\t0x0004\t0x0005\n\n",
          "PCM_DL_FILTER\t17\t2\t0x0000\t0x0000\t0x0000\t0x0000\t0x0000\n\n\n",
          "//  mode  group  Coefficient order:\tbx1\tbx2\tbx0\tax1\tax2\n",
          "SIDETONE_FILTER\t2\t1\t0x1\t0x2\t0x3\t0x4\t0x5\t\n",
          "PCM_FILTER_ENABLE\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t17\t18\n",
          "CAL_ADC_TEMP\t1\t-2\t3\t" + zeros + "\n", "CAL_TEMP_DELTA\t1\t2\nCAL_TEMP_DELTA\t0\t0\n",
          "AUDIO_ALIGN_IN\t1\t159\n", "TXSCALE_VOLTS\t0x0001\t0x0002\t0x0003\n",
          "\nTXSCALE_TABLE\tPCS\t8PSK\t3\t2\t-127\t0\t127\n",
          "\nTXSCALE_TABLE_SELECT\tDCS\tGMSK\t0\t1\t2\t0\t1\t2\t0\t1\t2\t0\t1\t2\t0\t1\t2\t0\t1\t2\t2\t\n",
          "BATT_TEMP_TABLE\t0x1\t0x2\t0x3\t0x4\t0x5\t\n", "BATT_LEVEL_TABLE\t\n",
          "TX_OLC_PARM\tPCS\t18\t1\t2\n\n"},
         {}},
        {"RXLEV_COMP 5 -3\nTX_DB_CONVERT GSM GMSK 1 2 3\nRFIC VDX5812\nTXOLC_CONVERT_8PSK DCS HI_BIAS 1 2\n",
         6,
         {"//" + std::string(77, '*') + "\n// RxLev Compensation Table\n", "RXLEV_COMP\t5\t-3\n",
          "RXLEV_COMP\t970\t0\n\n//" + std::string(77, '*') + "\n\n",
          "TX_DB_CONVERT\tGSM\tGMSK\t0x0001\t0x0002\t0x0003\t0x0000\t",
          "TX_DB_"
          "CONVERT\tPCS\t8PSK\t0x0000\t0x0000\t0x0000\t0x0000\t0x0000\t0x0000\t0x0000\t0x0000\t0x0000\t0x0000"
          "\t0x0000\t0x0000\t0x0000\t0x0000\t0x0000\t0x0000\t\n",
          "\nTXOLC_CONVERT_8PSK\tDCS\tHI_BIAS\t0x1\t0x2\t0x0\t", "\nTXOLC_CONVERT_8PSK\tPCS\tHI_BIAS\t"},
         {}},
    };
    CheckPrintCases(cases);
}

} // namespace
} // namespace sysparm_test
