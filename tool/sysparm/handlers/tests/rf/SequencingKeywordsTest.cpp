/*
 * Tests the RF sequencing and synthesizer keywords through the RfSession helpers: LineCase tables
 * go to CheckLineCases, which compiles each line strictly and with no-fail after its prelude and
 * checks the report and the changed bytes, and PrintCase tables compile, print back and search the
 * text. Preludes that repeat one line up to a list's capacity test the overflow status 8. One test
 * keeps a single CompileSession across compiles, because the band kind set by CLASS_RF_BAND
 * carries from one compile to the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "RfSession.h"

namespace sysparm_test {
namespace {

// Each command takes 8 bytes from offset 17144 with the count at 23544: after one WRITE in the
// prelude, DELAY PCS lands at 17152 and the count reads 2. Values go up to 0xFFFF, and 0x10000 is
// out of range at position 3.
TEST(SequencingKeywords, CommandListCases) {
    // 800 one-line commands fill the list, so the next command gets status 8 at position 1.
    const std::string full = Repeat("DELAY INITONLY 1\n", 800, "");
    const LineCase cases[] = {
        {"", "READ INITONLY 1 2", 0, 0, 1, "17144: 00 00 01 00 02 00 00 00; 23544: 01 00"},
        {"", "PRAM_WRITE DUALBAND_PCS 3 4", 0, 0, 1, "17144: 03 00 03 00 04 00 03 00; 23544: 01 00"},
        {"WRITE ANYBAND 1 2\n", "DELAY PCS 5", 0, 0, 1, "17152: 02 00 00 00 05 00 03 00; 23544: 02 00"},
        {"", "RF_WRITE_SEND DUALBAND", 0, 0, 1, "17144: 09 00 00 00 00 00 02 00; 23544: 01 00"},
        {"", "RF_GPEN ANYBAND 7", 0, 0, 1, "17144: 0B 00 00 00 07 00 01 00; 23544: 01 00"},
        {"", "RF_SPM_RAMP_RAM_WRITE ANYBAND 0xFFFF 0", 0, 0, 1,
         "17144: 08 00 FF FF 00 00 01 00; 23544: 01 00"},
        {"", "WRITE ANYBAND 0x10000 1", 6, 3, 1, ""},
        {"", "WRITE FOO 1 2", 7, 2, 1, ""},
        {"", "RF_DELAY INITONLY x", 7, 3, 1, ""},
        {full.c_str(), "WRITE ANYBAND 1 2", 8, 1, 1, ""},
    };
    CheckLineCases(cases);
}

// Start-up writes of the SiLABS_Aero2 chip follow the band kind, which a
// CLASS_RF_BAND line sets and which lasts from one compile to the next.
TEST(SequencingKeywords, Aero2WritesFollowTheBandKind) {
    // One session for the whole test: the later compiles depend on state the earlier ones leave
    // behind.
    CompileSession session;
    const std::string chip = "MSTYPE HANDSET\nRFIC SiLABS_Aero2\n";
    const std::string writes = "WRITE INITONLY 0xE6C0 0x0961\nWRITE INITONLY 0xE6D0 0x1234\n"
                               "RF_WRITE INITONLY 0xE6C0 0x0961\nRF_CDAC_WRITE INITONLY 0x0100 0x0005\n";
    // Four write lines give four 8-byte entries from 17144, compared over 32 bytes; with the
    // SiLABS_Aero2 chip the stored type and data of these entries are not always the ones written.
    const auto high = session.Compile(chip + "CLASS_RF_BAND GSM850 4 2\n" + writes);
    ASSERT_EQ(high.result, 0) << high.report;
    // The explicit length keeps the embedded zero bytes, which would otherwise end the string at
    // the first zero.
    EXPECT_EQ(Hex(high.image.substr(17144, 32)), Hex(std::string("\0\0\xC0\xE6\xA1\x2F\0\0"
                                                                 "\0\0\xD0\xE6\x01\0\0\0"
                                                                 "\x04\0\xC0\xE6\x61\x09\0\0"
                                                                 "\0\0\x00\x01\x05\0\0\0",
                                                                 32)));
    // No band line now: the kind of the compile before still holds.
    const auto again = session.Compile(chip + "WRITE INITONLY 0xE6C0 0xAEA1\nWRITE ANYBAND 0xE6D0 7\n");
    // Two lines give 16 bytes; the first write's data is again stored changed although this
    // compile has no CLASS_RF_BAND line.
    EXPECT_EQ(Hex(again.image.substr(17144, 16)), Hex(std::string("\0\0\xC0\xE6\x61\xA5\0\0"
                                                                  "\0\0\xD0\xE6\x07\0\x01\0",
                                                                  16)));
    // A low band: data kept, the patched write gets 0; the address waiting
    // from the compile before (ANYBAND did not take it) is taken first.
    const auto low = session.Compile(chip + "CLASS_RF_BAND DCS 3 3\nWRITE INITONLY 0xE6D0 9\n"
                                            "WRITE INITONLY 0xFFC0 0x0961\nWRITE INITONLY 0xFFD0 0x55\n");
    // The 24 bytes cover the first three entries of this compile.
    EXPECT_EQ(Hex(low.image.substr(17144, 24)), Hex(std::string("\0\0\xD0\xE6\0\0\0\0"
                                                                "\0\0\xC0\xFF\x61\x09\0\0"
                                                                "\0\0\xD0\xFF\0\0\0\0",
                                                                24)));
    // Other chips keep the keyword's type and data.
    const auto other = session.Compile("RFIC SiLABS\nRF_CDAC_WRITE INITONLY 0xE6C0 0x0961\n");
    // One entry only: with this chip RF_CDAC_WRITE keeps its own type byte and its data as
    // written.
    EXPECT_EQ(Hex(other.image.substr(17144, 8)), Hex(std::string("\x05\0\xC0\xE6\x61\x09\0\0", 8)));
}

TEST(SequencingKeywords, SynthesizerAndSequenceCases) {
    // 39 steps fill the wake-up list, so the fortieth gets status 8. Steps take 4 bytes each from
    // 23888 with their count at 24086, so the third step lands at 23888 + 2 × 4 = 23896 and the
    // count reads 3.
    const std::string wakeup39 = Repeat("RF_WAKEUP_STEP 1\n", 39, "");
    // Eight TX_OFFSET lines fill their list and a ninth gets status 8; with one earlier line the
    // second entry lands at 24322 and the count at 24350 reads 2.
    const std::string offsets8 = Repeat("TX_OFFSET 1 1 1\n", 8, "");
    // FREQ takes a channel and two, four or six values, and three values give status 3; channel
    // 970 is accepted and 971 is out of range. AGC ranges follow the RFIC line: SMARTiPM2 takes
    // 0xFFFFFFFF where SMARTi+ rejects it at position 5. TX_2SLOT_ACTION_SEQ, FREQ_INVERSION and
    // SMARTI_PM_LUXO give status 12 at position 0 without a chip that allows them. An action
    // sequence takes 15 steps, and 16 give status 4. SYSGAIN cases compile the dependent image 2.
    const LineCase cases[] = {
        {"", "FREQ 10 0x123456 0x654321", 0, 0, 1, "112: 56 34 12 00; 3996: 21 43 65 00"},
        {"", "FREQ 970 1 2 3 4", 0, 0, 1,
         "3952: 01 00 00 00; 11720: 02 00 00 00; 7836: 03 00 00 00; 15604: 04 00 00 00"},
        {"", "FREQ 1 2 3 4", 3, 3, 1, ""},
        {"", "FREQ 1 2 3 4 5 6 7", 0, 0, 1, ""},
        {"", "FREQ 1 2 3 4 5 6 0x1000000", 6, 8, 1, ""},
        {"", "FREQ 971 1 2", 6, 2, 1, ""},
        {"RFIC SMARTiPM2\n", "AGC DCS 3 0x1234 0xFFFFFFFF", 0, 0, 1, "15742: 34 12; 16388: FF FF FF FF"},
        {"RFIC SMARTi+\n", "AGC DCS 3 1 0xFFFFFFFF", 6, 5, 1, ""},
        {"RFIC SMARTi+\n", "AGC PCS 63 1 0xFFFFFF", 0, 0, 1, "16118: 01 00; 17140: FF FF FF 00"},
        {"", "AGC GSM 64 1 1", 6, 3, 1, ""},
        {"", "RX_ACTION_SEQ IF AGC RF ACTION", 0, 0, 1, "23600: 10 32 04 00 00 00 00 00"},
        {"", "TX_ACTION_SEQ IF AGC RF ACTION SHUTDOWN RF1 AFC INIT TXPLL1", 0, 0, 1,
         "23624: 10 32 54 76 98 00 00 00"},
        {"",
         "MON_ACTION_SEQ RFINIT RFINIT RFINIT RFINIT RFINIT RFINIT RFINIT RFINIT RFINIT RFINIT RFINIT RFINIT "
         "RFINIT "
         "RFINIT RFINIT",
         0, 0, 1, "23684: F0 FF FF FF FF FF FF FF"},
        {"", "TX_ACTION_SEQ IF IF IF IF IF IF IF IF IF IF IF IF IF IF IF IF", 4, 15, 1, ""},
        {"", "MON_ACTION_SEQ IF BOGUS", 7, 3, 1, ""},
        {"", "RX_ACTION_SEQ", 5, 1, 1, ""},
        {"", "TX_2SLOT_ACTION_SEQ IF", 12, 0, 1, ""},
        {"RFIC VDX5812\n", "TX_2SLOT_ACTION_SEQ IF", 0, 0, 1, "23632: 10 00 00 00"},
        {"RFIC SMARTiDC+\n", "FREQ_INVERSION GSM_RX DCS_TX", 0, 0, 1, "23698: 21 00"},
        {"RFIC SMARTiDC+\n", "FREQ_INVERSION GSM_RX DCS_RX GSM_TX DCS_TX GSM_TX_GMSK DCS_TX_GMSK GSM_TX_8PSK",
         4, 6, 1, ""},
        {"", "FREQ_INVERSION GSM_RX", 12, 0, 1, ""},
        {"", "TXFREQ_SCALE DCS 8PSK -2 3", 0, 0, 1, "23750: FE FF; 23766: 03 00"},
        {"", "TXFREQ_SCALE DCS QPSK -2 3", 7, 3, 1, ""},
        {"RFIC VDX5812\n", "TXPLL_OFFSET PCS GMSK 1 -1 2", 0, 0, 1,
         "23788: 01 00; 23804: FF FF; 23820: 02 00"},
        {"", "FREQ_IF DCS 5 6", 0, 0, 1, "23716: 05 00 00 00; 23732: 06 00 00 00"},
        {"", "RF_WAKEUP_STEP 0x12345678", 0, 0, 1, "23888: 78 56 34 12; 24086: 01 00"},
        {"RF_WAKEUP_STEP 1\nRF_WAKEUP_STEP 2\n", "RF_WAKEUP_STEP 3", 0, 0, 1,
         "23896: 03 00 00 00; 24086: 03 00"},
        {wakeup39.c_str(), "RF_WAKEUP_STEP 1", 8, 1, 1, ""},
        {"", "RF_SLEEP_SHUTDOWN_STEP 5", 0, 0, 1, "24044: 05 00 00 00; 24084: 01 00"},
        {"", "TRACK_TIME TCH NCELL 1 -2 3", 0, 0, 1, "24170: 01 00 FE FF 03 00"},
        {"", "TRACK_TIME IDLE SCH 1 2 3", 0, 0, 1, "24116: 03 00"},
        {"", "TRACK_TIME IDLE SCH 1 40000 3", 6, 5, 1, ""},
        {"", "TRACK_TIME2 TBF 7 -8 9", 0, 0, 1, "24268: 07 00 F8 FF 09 00"},
        {"", "TRACK_FREQ SDCCH 1 -1 2 -2 AVG_YES", 0, 0, 1, "24154: 01 00 FF FF 02 00 FE FF 01"},
        {"", "TRACK_FREQ SDCCH 1 1 1 1 MAYBE", 7, 7, 1, ""},
        {"", "RX_OFFSET 100 5 7", 0, 0, 1, "24284: 64 00 47 01; 24316: 01 00"},
        {"TX_OFFSET 1 2 3\n", "TX_OFFSET 1023 63 63", 0, 0, 1, "24322: FF 03 FF 0F; 24350: 02 00"},
        {"", "TX_OFFSET 1024 1 1", 6, 2, 1, ""},
        {"", "RX_OFFSET 1 1 64", 6, 4, 1, ""},
        {offsets8.c_str(), "TX_OFFSET 1 1 1", 8, 1, 1, ""},
        {"", "ACTIVE_GPIO 1 2 0xFFFF", 0, 0, 1, "24352: 01 00 02 00 FF FF"},
        {"", "SYSGAIN GSM850 5 -3", 0, 0, 2, "284: FD FF"},
        {"", "SYSGAIN GSM850 64 -3", 6, 3, 2, ""},
        {"RFIC SMARTiPM\n", "SMARTI_PM_LUXO 7 1023 0x1FFFF 1023", 0, 0, 1,
         "44432: FF 03 00 00 FF FF 01 00 FF 03 00 00"},
        {"RFIC SMARTiPM\n", "SMARTI_PM_LUXO 8 1 1 1", 6, 2, 1, ""},
        {"RFIC SMARTiPM\n", "SMARTI_PM_LUXO 0 1024 1 1", 6, 3, 1, ""},
        {"RFIC VDX5812\n", "SMARTI_PM_LUXO 0 1 1 1", 12, 0, 1, ""},
    };
    CheckLineCases(cases);
}

TEST(SequencingKeywords, PrintForms) {
    // Eleven NONE fields follow the four named steps of RX_ACTION_SEQ, so the printed row has 4 +
    // 11 = 15 step fields, the most a sequence accepts.
    const std::string none = "NONE\t";
    std::string steps;
    for (int i = 0; i < 11; ++i) {
        steps += none;
    }
    // The first case checks that READ prints back as WRITE and PRAM_WRITE DUALBAND_PCS as
    // PRAM_WRITE PCS. The second shows rows never set still printing with zeros, such as FREQ 0
    // and AGC PCS 63, while FREQ_IF, FREQ_INVERSION and SMARTI_PM_LUXO do not print there.
    // TXPLL_OFFSET prints zeros without a VDX5812 line and its values with one, and FREQ_INVERSION
    // prints its names in a fixed order whatever order they were given in.
    const PrintCase cases[] = {
        {"WRITE INITONLY 0xE6C0 0x2FA1\nREAD ANYBAND 1 2\nDELAY PCS 5\nRF_WRITE_SEND DUALBAND\nRF_DELAY "
         "ANYBAND 0x10\n"
         "PRAM_WRITE DUALBAND_PCS 0xA 0xB\nRF_SPM_XOINIT2_WRITE INITONLY 3 4\n",
         5,
         {"WRITE\tINITONLY\t0xE6C0\t0x2FA1\nWRITE\tANYBAND\t0x0001\t0x0002\nDELAY\t     PCS\t\t0x0005\n"
          "RF_WRITE_SEND\tDUALBAND\nRF_DELAY\t ANYBAND\t\t0x0010\nPRAM_WRITE\tPCS\t0x000A\t0x000B\n"
          "RF_SPM_XOINIT2_WRITE\tINITONLY\t0x0003\t0x0004\n"},
         {"READ\t"}},
        {"FREQ 10 0x123456 0x654321\nRFIC SMARTiPM2\nAGC DCS 3 0x1234 0xFFFFFFFF\nRX_ACTION_SEQ IF AGC RF "
         "ACTION\n"
         "TXFREQ_SCALE DCS 8PSK -2 3\nTXPLL_OFFSET PCS GMSK 1 -1 2\nRF_WAKEUP_STEP "
         "0x12345678\nRF_WAKEUP_STEP 9\n"
         "TRACK_TIME TCH NCELL 1 -2 3\nTRACK_TIME IDLE SCH 1 2 3\nTRACK_TIME2 TBF 7 -8 9\n"
         "TRACK_FREQ SDCCH 1 -1 2 -2 AVG_YES\nRX_OFFSET 100 5 7\nACTIVE_GPIO 1 2 0xFFFF\nFREQ_IF DCS 5 6\n",
         5,
         {"\n//" + std::string(77, '*') + "\n// Set up frequency synthesizer.\n",
          "//   =====\t========\t========     == ===== =====  ======  ======\nFREQ\t0\t0x0\t0x0\t0x0\t0x0\n",
          "FREQ\t10\t0x123456\t0x0\t0x654321\t0x0\n", "FREQ\t970\t0x0\t0x0\t0x0\t0x0\n",
          "AGC\tDCS\t3\t0x1234\t0xFFFFFFFF\n", "AGC\tPCS\t63\t0x0\t0x0\n",
          "RX_ACTION_SEQ\tIF\tAGC\tRF\tACTION\t" + steps + "\n",
          "\n// Set up Transmit Offset:\n//\t\tBand\tMODU\tMult\tShift\n",
          "TXFREQ_SCALE     DCS\t8PSK\t-2\t3\n", "TXPLL_OFFSET     PCS\tGMSK\t0\t0\t0\n",
          "//" + std::string(55, '*') + "\n\n", "RF_WAKEUP_STEP\t0x12345678\nRF_WAKEUP_STEP\t0x9\n",
          "TRACK_TIME\t     TCH\t   NCELL\t1\t-2\t3\n", "TRACK_TIME\t    IDLE\t     SCH\t0\t0\t3\n",
          "TRACK_TIME2\tTBF\t7\t-8\t9\n\n", "TRACK_FREQ\tSDCCH\t1\t-1\t2\t-2\tAVG_YES\n",
          "TRACK_FREQ\tIDLE\t0\t0\t0\t0\tAVG_NO\n", "RX_OFFSET\t100\t5\t7\n",
          "ACTIVE_GPIO\t0x1\t0x2\t0xffff\n\n"},
         {"FREQ_INVERSION", "SMARTI_PM_LUXO", "FREQ_IF", "TX_OFFSET\t", "RF_SLEEP_SHUTDOWN_STEP\t"}},
        {"RFIC SMARTiDC+\nFREQ_INVERSION DCS_TX GSM_RX\n", 5, {"FREQ_INVERSION\tGSM_RX\tDCS_TX\n"}, {}},
        {"RFIC VDX5812\nTXPLL_OFFSET PCS GMSK 1 -1 2\n", 5, {"TXPLL_OFFSET     PCS\tGMSK\t1\t-1\t2\n"}, {}},
        {"SYSGAIN GSM850 5 -3\n",
         6,
         {"//" + std::string(83, '*') + "\n// Setup serial AGC Gsys Table\n", "SYSGAIN  GSM850\t5\t-3\n",
          "SYSGAIN     PCS\t63\t0\n\n\n"},
         {}},
    };
    CheckPrintCases(cases);
}

} // namespace
} // namespace sysparm_test
