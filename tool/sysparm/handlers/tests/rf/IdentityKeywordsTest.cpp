/*
 * Checks the identity, class and feature keywords: how each line is parsed into the images, how
 * the rows print, and how conditional rows depend on the RFIC and MSTYPE lines read before them.
 * Parse cases run through CheckLineCases and print cases through CheckPrintCases; the last test
 * also compiles a source in a CompileSession to read its report text. Expected bytes are hex at
 * offsets within the image each case names, and results use the same numbers as the GPIO cases (4
 * to 7), plus 8, 11, 12 and 13 shown here.
 */
#include <gtest/gtest.h>

#include "RfSession.h"

namespace sysparm_test {
namespace {

// IMEI digits are packed two per byte after a leading zero nibble, low nibble first: 123456 gives
// 10 32 54 06, and 352099 with 00 and 000017 gives 30 25 90 09 00 00 10 07. Option words are
// matched by case, so smarti+ is refused with 7. BT_DEVICE_ADDR takes exactly 12 hex digits in
// either case.
TEST(IdentityKeywords, ParseCases) {
    // CLASS_RF_BAND stores each number one lower, so 4 2 become 03 and 01, and 0 0 wrap to FF FF;
    // PGSM and EGSM refuse each other with 11. CHANNEL_MODE puts its words into one stored word,
    // 02 80 for SPEECH_FULL with SPEECH_FULL_V6. A seventh PREF_CHAN_MODE line fails with 8 at
    // token 1. In "CLASS_CRYPTO A5/1 A5/8", A5/1 is stored before token 3 fails.
    const LineCase cases[] = {
        {"", "MSTYPE MODEM", 0, 0, 1, "44444: 02 00"},
        {"", "MSTYPE FOO", 7, 2, 1, ""},
        {"", "RFIC VDX5812", 0, 0, 1, "44344: 0B 00"},
        {"", "RFIC smarti+", 7, 2, 1, ""},
        {"", "IMEI_TAC 123456", 0, 0, 2, "2: 10 32 54 06; 5904: 06 00"},
        {"", "IMEI_TAC 12345", 6, 2, 2, ""},
        {"", "IMEI_TAC 12345A", 7, 2, 2, ""},
        {"IMEI_TAC 123456\nIMEI_FAC 78\n", "IMEI_SNR 901234", 0, 0, 2,
         "2: 10 32 54 76 98 10 32 04 00; 5904: 07 00"},
        {"IMEI_TAC_2 352099\nIMEI_FAC_2 00\n", "IMEI_SNR_2 000017", 0, 0, 2,
         "5894: 30 25 90 09 00 00 10 07 00; 5906: 00 00"},
        {"", "IMEI_FAC_2 123", 6, 2, 2, ""},
        {"", "BT_DEVICE_ADDR 00a0C6Ff1234", 0, 0, 2, "5884: 00 A0 C6 FF 12 34"},
        {"", "BT_DEVICE_ADDR 00a0C6Ff123", 6, 2, 2, ""},
        {"", "BT_DEVICE_ADDR 00a0C6Ff123G", 7, 2, 2, ""},
        {"", "MANUFACTURER_NAME Acme_Phone_Co", 0, 0, 1, "2: 41 63 6d 65 20 50 68 6f 6e 65 20 43 6f 00"},
        {"", "MANUFACTURER_NAME 0123456789012345678901234567890", 6, 2, 1, ""},
        {"", "MODEL_NAME X_1", 0, 0, 1, "36: 58 20 31 00"},
        {"", "CLASS_PHASE R99", 0, 0, 1, "24360: 02 00"},
        {"", "CLASS_CRYPTO A5/1 GEA/2 UEA/1", 0, 0, 1, "24362: 01 00; 24422: 01 00; 24438: 01 00"},
        {"CLASS_CRYPTO A5/7\n", "CLASS_CRYPTO GEA/7 UEA/0", 0, 0, 1, "24432: 01 00; 24436: 01 00"},
        {"", "CLASS_CRYPTO A5/8", 7, 2, 1, ""},
        {"", "CLASS_CRYPTO A5/1 A5/8", 7, 3, 1, "24362: 01 00"},
        {"", "CLASS_CRYPTO", 5, 1, 1, ""},
        {"", "CLASS_PS SUPPORTED", 0, 0, 1, "24376: 01 00"},
        {"", "CLASS_ES_IND SUPPORTED", 0, 0, 1, "24382: 01 00"},
        {"", "UMTS_LOSSLESS_SRNS SUPPORTED", 0, 0, 1, "24720: 01 00"},
        {"", "UMTS_INTEGR_PROT_CAP SUPPORTED", 0, 0, 1, "24722: 01 00"},
        {"", "DARP NOT_SUPPORTED", 0, 0, 1, "24728: 00 00"},
        {"", "UPLINK_8PSK NOT_SUPPORTED", 0, 0, 1, "24730: 00 00"},
        {"", "CLASS_SMS YES", 7, 2, 1, ""},
        {"", "CLASS_UMTS_BAND_MCAP BAND_II CLASS_III FDD_DL_COMP GSM_DL_900_MEA GSM_UL_1900_MEA", 0, 0, 1,
         "24442: 01 00; 24462: 03 00; 24482: 01 00; 24522: 01 00; 24542: 01 00; 24582: 01 00; 24702: 01 00"},
        {"", "CLASS_UMTS_BAND_MCAP BAND_VIII CLASS_I BAND_I CLASS_IV", 0, 0, 1, "24452: 06 00; 24472: 01 00"},
        {"", "CLASS_UMTS_BAND_MCAP CLASS_I", 6, 2, 1, ""},
        {"", "CLASS_UMTS_BAND_MCAP BAND_I BAND_II", 6, 3, 1, "24440: 00 00"},
        {"", "CLASS_UMTS_BAND_MCAP BAND_I CLASS_I FOO", 7, 4, 1, "24440: 00 00; 24460: 01 00"},
        {"", "CLASS_UMTS_BAND_MCAP", 5, 1, 1, ""},
        {"", "CLASS_RF_BAND GSM850 4 2", 0, 0, 1, "24392: 01 00; 24402: 03 00; 24412: 01 00"},
        {"", "CLASS_RF_BAND PGSM 5 3", 0, 0, 1, "24384: 01 00; 24394: 04 00; 24404: 02 00"},
        {"", "CLASS_RF_BAND PCS 0 0", 0, 0, 1, "24390: 01 00; 24400: FF FF; 24410: FF FF"},
        {"CLASS_RF_BAND PGSM 5 3\n", "CLASS_RF_BAND EGSM 5 3", 11, 2, 1, ""},
        {"CLASS_RF_BAND EGSM 5 3\n", "CLASS_RF_BAND PGSM 1 1", 11, 2, 1, ""},
        {"", "CLASS_RF_BAND DCS 4 1", 6, 3, 1, ""},
        {"", "CLASS_RF_BAND DCS 3 4", 6, 4, 1, ""},
        {"", "CLASS_RF_BAND GSM 1 1", 7, 2, 1, ""},
        {"", "CHANNEL_TYPE DUAL_RATE", 0, 0, 1, "24732: 01 00"},
        {"", "CHANNEL_MODE SPEECH_FULL SPEECH_FULL_V6", 0, 0, 1, "24734: 02 80"},
        {"CHANNEL_MODE DATA_96\n", "CHANNEL_MODE SPEECH_HALF", 0, 0, 1, "24734: 0C 00"},
        {"", "CHANNEL_MODE BOGUS", 7, 2, 1, ""},
        {"", "CHANNEL_MODE", 5, 1, 1, ""},
        {"", "PREF_CHAN_MODE SPEECH_HALF_RATE_V2", 0, 0, 1, "24736: 04 00; 24750: 01 00"},
        {"PREF_CHAN_MODE SPEECH_FULL_RATE_V1\nPREF_CHAN_MODE SPEECH_FULL_RATE_V2\nPREF_CHAN_MODE "
         "SPEECH_FULL_RATE_V3\nPREF_CHAN_MODE SPEECH_HALF_RATE_V1\nPREF_CHAN_MODE SPEECH_HALF_RATE_V2\n"
         "PREF_CHAN_MODE SPEECH_HALF_RATE_V3\n",
         "PREF_CHAN_MODE SPEECH_FULL_RATE_V6", 8, 1, 1, ""},
        {"", "DEEP_SLEEP ENABLE", 0, 0, 1, "24752: 01 00"},
        {"", "DS_TEMP_COMP ENABLE", 0, 0, 1, "24764: 01 00"},
        {"", "BATT_ENABLE ENABLE", 0, 0, 1, "26966: 01"},
        {"", "ISIM_ENABLE ENABLE", 0, 0, 1, "33704: 01 00"},
        {"", "ASSERT_TO_RESET ENABLE", 0, 0, 1, "44446: 01 00"},
        {"", "JTAG_DEBUG ENABLE", 0, 0, 1, "44576: 01 00"},
        {"", "MS_ON_DEMAND_ATTACH_ALWAYS_ENABLED ENABLE", 0, 0, 1, "72236: 01 00"},
        {"", "DEEP_SLEEP ON", 7, 2, 1, ""},
    };
    CheckLineCases(cases);
}

// Cases numbered 6 expect the dependent rows under their own heading; those numbered 5 expect the
// rest. Print sorts lists whatever the source order: UEA/1 A5/1 GEA/2 prints as A5/1 GEA/2 UEA/1,
// and PCS, PGSM, GSM850 print as PGSM, GSM850, PCS. Underscores in names print as spaces, and the
// Bluetooth address prints in upper case.
TEST(IdentityKeywords, PrintForms) {
    const PrintCase cases[] = {
        {"",
         6,
         {"\n//" + std::string(78, '*') + "\n//  Dependent System Parameters\n",
          "IMEI_TAC\t000000\t// Type Approval Code\n", "IMEI_FAC\t00\t// Final Assembly Code\n",
          "IMEI_SNR\t000000\t// Serial Number\n", "IMEI_TAC_2\t000000\t// Type Approval Code\n",
          "BT_DEVICE_ADDR\t000000000000\n"},
         {"MSTYPE", "RFIC"}},
        {"IMEI_TAC 352099\nIMEI_SNR_2 000017\nBT_DEVICE_ADDR 00a0C6Ff1234\n",
         6,
         {"IMEI_TAC\t352099\t// Type Approval Code\n", "IMEI_SNR_2\t000017\t// Serial Number\n",
          "BT_DEVICE_ADDR\t00A0C6FF1234\n"},
         {}},
        {"",
         5,
         {"MSTYPE\t\tHANDSET\n", "RFIC\t\n", "\nMANUFACTURER_NAME\t\n", "MODEL_NAME\t\t\n",
          "CLASS_PHASE\tONE\n", "CLASS_CRYPTO\t\n",
          "UMTS_LOSSLESS_SRNS\tNOT_SUPPORTED\t// PDCP LOSSLESS SRNS RELOC SUPPORT\n",
          "UMTS_INTEGR_PROT_CAP\tNOT_SUPPORTED\t// INTEGRITY PROT CAPABILITY\n", "DARP\tSUPPORTED\n",
          "UPLINK_8PSK\tSUPPORTED\n", "CHANNEL_MODE\t\n",
          "\nJTAG_DEBUG\tDISABLE\t// DISABLE - normal operation, ENABLE - JTAG debug operation\n",
          "\nBATT_ENABLE\tDISABLE\n"},
         {"IMEI_TAC", "BT_DEVICE_ADDR", "CLASS_RF_BAND", "CLASS_UMTS_BAND_MCAP", "PREF_CHAN_MODE"}},
        {"MSTYPE MODEM\nRFIC VDX5812\nMANUFACTURER_NAME Acme_Phone_Co\nMODEL_NAME X_1\n"
         "CLASS_CRYPTO UEA/1 A5/1 GEA/2\nCLASS_UMTS_BAND_MCAP BAND_II CLASS_III GSM_UL_1900_MEA FDD_DL_COMP\n"
         "CLASS_RF_BAND PCS 3 1\nCLASS_RF_BAND PGSM 5 3\nCLASS_RF_BAND GSM850 0 0\n"
         "CHANNEL_MODE SPEECH_FULL_V6 SPEECH_FULL\nDEEP_SLEEP ENABLE\n"
         "PREF_CHAN_MODE SPEECH_FULL_RATE_V6\nPREF_CHAN_MODE SPEECH_HALF_RATE_V1\n",
         5,
         {"MSTYPE\t\tMODEM\n", "RFIC\tVDX5812\n", "\nMANUFACTURER_NAME\tAcme Phone Co\n",
          "MODEL_NAME\t\tX 1\n", "CLASS_CRYPTO\tA5/1 GEA/2 UEA/1 \n",
          "CLASS_UMTS_BAND_MCAP\tBAND_II\tCLASS_III\tFDD_DL_COMP\tGSM_UL_1900_MEA\n",
          "CLASS_RF_BAND\tPGSM\t5\t3\nCLASS_RF_BAND\tGSM850\t0\t0\nCLASS_RF_BAND\tPCS\t3\t1\n",
          "CHANNEL_MODE\tSPEECH_FULL\tSPEECH_FULL_V6\t\n", "\nDEEP_SLEEP\tENABLE\n",
          "PREF_CHAN_MODE\tSPEECH_FULL_RATE_V6\nPREF_CHAN_MODE\tSPEECH_HALF_RATE_V1\n"},
         {"RFIC\t\n"}},
    };
    CheckPrintCases(cases);
}

// Conditional rows follow the RFIC and MSTYPE lines read before them.
TEST(IdentityKeywords, ConditionalRowsFollowChipAndType) {
    // CDAC_SHIFT is accepted after RFIC VDX5812 and refused with 12 after SKYWORKS.
    // BATT_HYSTERESIS is refused with 13 after MSTYPE PC_CARD but accepted once a later MSTYPE
    // HANDSET follows, so the latest line is the one that counts.
    const LineCase cases[] = {
        {"RFIC VDX5812\n", "CDAC_SHIFT 1 2", 3, 1, 2, ""},
        {"RFIC VDX5812\n", "CDAC_SHIFT 5", 0, 0, 1, "34904: 05 00"},
        {"RFIC SKYWORKS\n", "CDAC_SHIFT 5", 12, 0, 1, ""},
        {"MSTYPE PC_CARD\n", "BATT_HYSTERESIS 5", 13, 0, 1, ""},
        {"MSTYPE PC_CARD\nMSTYPE HANDSET\n", "BATT_HYSTERESIS 5", 0, 0, 1, "26990: 05 00"},
    };
    CheckLineCases(cases);
    // A wrong value count on a conditional row gives 3 at token 1, and the compile report spells
    // the same error out in words.
    CompileSession session;
    EXPECT_NE(session.Compile("RFIC VDX5812\nCDAC_SHIFT 1 2\n")
                  .report.find("Token 1 -- Number of parameters for keyword is not 1.\n"),
              std::string::npos);
}

} // namespace
} // namespace sysparm_test
