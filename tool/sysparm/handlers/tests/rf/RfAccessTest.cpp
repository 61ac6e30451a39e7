/*
 * Checks the access interface that answers, sets and lists options for keywords on an area loaded
 * from source text. The get cases load one long source and read each keyword back, some with band,
 * modulation or group keys. The set cases load a short source, then compare an image written
 * before and after each SetText. The command list test checks how many WRITE entries an answer
 * carries, and the option test calls TOOL_GetParmOptions directly. Within a test, the cases run in
 * order against the one loaded area.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "RfSession.h"
#include "sorvind_sysparm.h"

namespace sysparm_test {
namespace {

// Words 1..n as little-endian hex bytes.
std::string WordBytes(int first, int n) {
    // The high byte is always written as 00, so the bytes are correct only for values up to 255;
    // two holds the six characters and the terminator.
    std::string text;
    char two[8];
    for (int i = 0; i < n; ++i) {
        std::snprintf(two, sizeof two, "%02X 00 ", first + i);
        text += two;
    }
    return text;
}

const std::string kAccessSource =
    "MSTYPE MODEM\nRFIC VDX5812\nIMEI_TAC 352099\nBT_DEVICE_ADDR 00a0C6Ff1234\nMANUFACTURER_NAME Acme\n"
    "CLASS_CRYPTO A5/1 UEA/1\nCLASS_RF_BAND EGSM 5 3\nCLASS_RF_BAND PCS 1 2\nDEEP_SLEEP ENABLE\n"
    "WRITE ANYBAND 0x10 0x20\nDELAY PCS 5\nFREQ 10 0x123456 0x654321\nAGC DCS 0 1 2\nSYSGAIN PCS 63 -2\n"
    "TXFREQ_SCALE DCS 8PSK -2 3\nTXPLL_OFFSET PCS GMSK 1 -1 2\nPCM_DL_FILTER 0 2 1 2 3 4 5\n"
    "PCM_FILTER_ENABLE " +
    Numbers(1, 18) +
    "\nTXSCALE_VOLTS 1 2 3\nTXSCALE_TABLE PCS 8PSK 3 2 -127 0 127\n"
    "TXSCALE_TABLE_SELECT DCS GMSK 0 1 2 0 1 2 0 1 2 0 1 2 0 1 2 0 1 2 2\nRXLEV_COMP 125 4\n"
    "TX_DB_CONVERT GSM GMSK 1 2 3\nTX_OLC_PARM PCS 18 1 2\nTX_POWER_PARM DCS 8PSK 3 1 2 3 4 5 2 1 3 2 1\n"
    "TX_TRDR0 8PSK 300\nTX_TA_ADJUST PCS 8PSK -8\nTX_PROFILE_UP2 8PSK " +
    Numbers(1, 11) + "\nMIXED_TX_PROFILE_DN 8PSK 18 " + Numbers(1, 8) +
    "\nTX_POWER_ADJUST DCS GMSK 512 600 1 -2 3\nTX_POWER_ADJUST_SELECT PCS 8PSK " + Repeat("2", 19) +
    "\nTX_GPIO_TXON_STATE PCS 8PSK 0x12 0x34\nTX_GPIO_TXOFF_DELAY GSM GMSK 2 7 8\nRX_GPIO_STATE GSM R--- 1 2 "
    "3\n";

// Answers are compared after the keys plus skip bytes. MSTYPE and MANUFACTURER_NAME answer as
// NUL-ended text, while IMEI_TAC and BT_DEVICE_ADDR answer one 16-bit word per digit or byte.
// SYSGAIN PCS skips 124 bytes to reach the words at indexes 62 and 63, where 63 holds -2 as FE FF.
// Keys that find nothing, such as FREQ 971, band XYZ or group 19, give result 1.
TEST(RfAccess, GetAnswersFollowTheKeys) {
    struct Case {
        const char *keyword;
        std::vector<std::string> keys;
        int result;
        std::size_t skip; // answer bytes before the checked ones
        const char *bytes;
    };
    // FREQ answers 32-bit little-endian words, so 0x123456 reads 56 34 12 00, and TX_TRDR0 300
    // reads 2C 01. TX_POWER_ADJUST DCS answers a run count, then each run as first and last ARFCN
    // and three values: 512..600 (00 02, 58 02) with 1 -2 3, then 601..885 with zeros. The unset
    // PCS answers one run, 512..810 (2A 03).
    const Case cases[] = {
        {"MSTYPE", {}, 0, 0, "4D 4F 44 45 4D 00"},
        {"IMEI_TAC", {}, 0, 0, "03 00 05 00 02 00 00 00 09 00 09 00"},
        {"BT_DEVICE_ADDR", {}, 0, 0, "00 00 A0 00 C6 00 FF 00 12 00 34 00"},
        {"MANUFACTURER_NAME", {}, 0, 0, "41 63 6D 65 00"},
        {"CLASS_CRYPTO", {}, 0, 0, "41 35 2F 31 20 55 45 41 2F 31 20 00"},
        {"CLASS_RF_BAND",
         {},
         0,
         0,
         "01 00 05 00 03 00 00 00 01 00 01 00 00 00 01 00 01 00 01 00 01 00 02 00"},
        {"DEEP_SLEEP", {}, 0, 0, "01 00"},
        {"WRITE", {}, 0, 0, "02 00 00 00 10 00 20 00 01 00 02 00 00 00 05 00 03 00 00 00"},
        {"RF_GPEN", {}, 0, 0, "02 00 00 00 10 00"},
        {"FREQ", {"10"}, 0, 0, "56 34 12 00 21 43 65 00"},
        {"FREQ", {"971"}, 1, 0, "00 00"},
        {"AGC", {"DCS"}, 0, 0, "01 00 00 00"},
        {"AGC", {"DCS"}, 0, 128, "02 00 00 00 00 00 00 00"},
        {"SYSGAIN", {"PCS"}, 0, 124, "00 00 FE FF"},
        {"TXFREQ_SCALE", {"DCS", "8PSK"}, 0, 0, "FE FF 03 00"},
        {"TXPLL_OFFSET", {"PCS", "GMSK"}, 0, 0, "01 00 FF FF 02 00"},
        {"PCM_DL_FILTER", {}, 0, 8, "00 00 01 00 02 00 03 00 04 00 05 00 00 00"},
        {"PCM_UL_FILTER", {}, 0, 0, "00 00 00 00"},
        {"PCM_FILTER_ENABLE", {}, 0, 0, "01 00 02 00 03 00"},
        {"TXSCALE_VOLTS", {}, 0, 0, "01 00 02 00 03 00"},
        {"TXSCALE_TABLE", {"PCS", "8PSK"}, 0, 42, "81 00 7F"},
        {"TXSCALE_TABLE_SELECT", {"DCS", "GMSK"}, 0, 0, "00 01 02 00 01 02"},
        {"RXLEV_COMP", {"DCS"}, 0, 0, "02 00 00 02 00 02 04 00 01 02 75 03 00 00"},
        {"RXLEV_COMP", {"EGSM"}, 1, 0, "00 00"},
        {"TX_DB_CONVERT", {"GSM", "GMSK"}, 0, 0, "01 00 02 00 03 00 00 00"},
        {"TXOLC_CONVERT_8PSK", {"GSM", "GMSK"}, 1, 0, "00 00"},
        {"TX_OLC_PARM", {"PCS", "18"}, 0, 0, "01 00 02 00"},
        {"TX_POWER_PARM", {"DCS", "8PSK", "3"}, 0, 0, "01 00 02 00 04 00 03 00 05 00 32 21 01 00"},
        {"TX_POWER_PARM", {"DCS", "8PSK", "19"}, 1, 0, "00 00"},
        {"TX_TRDR0", {"8PSK"}, 0, 0, "2C 01"},
        {"TX_TA_ADJUST", {}, 0, 0, "00 00 00 00 00 00 00 F8"},
        {"TX_PROFILE_UP2",
         {"GSM", "8PSK"},
         0,
         0,
         "01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00 09 00 0A 00 0B 00"},
        {"TX_PROFILE_UP2", {"XYZ", "8PSK"}, 1, 0, "00 00"},
        {"MIXED_TX_PROFILE_DN",
         {"PCS", "8PSK", "18"},
         0,
         0,
         "01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00"},
        {"TX_POWER_ADJUST",
         {"DCS", "GMSK"},
         0,
         0,
         "02 00 00 02 58 02 01 00 FE FF 03 00 59 02 75 03 00 00 00 00 00 00"},
        {"TX_POWER_ADJUST", {"PCS", "GMSK"}, 0, 0, "01 00 00 02 2A 03 00 00 00 00 00 00"},
        {"TX_POWER_ADJUST", {"DCS", "QPSK"}, 1, 0, "00 00"},
        {"TX_POWER_ADJUST_SELECT",
         {"PCS", "8PSK"},
         0,
         0,
         "02 02 02 02 02 02 02 02 02 02 02 02 02 02 02 02 02 02 02"},
        {"TX_GPIO_TXON_STATE", {"PCS", "8PSK"}, 0, 0, "12 00 34 00"},
        {"TX_GPIO_SETUP_STATE", {"XX", "GMSK"}, 1, 0, "00 00"},
        {"TX_GPIO_TXOFF_DELAY", {"GSM", "GMSK", "2"}, 0, 0, "07 00 08 00"},
        {"TX_GPIO_TXOFF_DELAY", {"GSM", "GMSK", "3"}, 1, 0, "00 00"},
        {"RX_GPIO_STATE", {"GSM", "R---"}, 0, 0, "01 00 02 00 03 00 00 00"},
    };
    CompileSession session;
    LoadArea(session, kAccessSource);
    for (const auto &c : cases) {
        // The checked bytes begin at answer.afterKeys plus the case's skip; ParseExpectations is
        // given offset 0 only to turn the hex text into raw bytes.
        const GetAnswer answer = Get(c.keyword, c.keys);
        EXPECT_EQ(answer.result, c.result) << c.keyword;
        const std::string expected = ParseExpectations(std::string("0: ") + c.bytes).at(0).second;
        std::string got(reinterpret_cast<const char *>(answer.buffer.data()) + answer.afterKeys + c.skip,
                        expected.size());
        EXPECT_EQ(Hex(got), Hex(expected)) << c.keyword;
    }
}

// The count word of the command list says how many entries follow: the
// answer holds at most 624 of them (2 + 624 x 8 bytes of the 5000).
TEST(RfAccess, CommandListCountSaysWhatFollows) {
    struct Case {
        int writes;
        const char *countBytes;
        std::size_t lastEntry; // byte offset of the last entry given
    };
    // With three writes the last entry starts at 2 + 2 x 8 = 18. With 700 writes the count and
    // last entry match those for 624, which is 0x0270.
    const Case cases[] = {{3, "03 00", 2 + 2 * 8}, {624, "70 02", 2 + 623 * 8}, {700, "70 02", 2 + 623 * 8}};
    for (const auto &c : cases) {
        CompileSession session;
        LoadArea(session, Repeat("WRITE ANYBAND 0x10 0x20", c.writes, "\n") + "\n");
        const GetAnswer answer = Get("WRITE", {});
        EXPECT_EQ(answer.result, 0) << c.writes;
        EXPECT_EQ(Hex(answer.Bytes(2)),
                  Hex(ParseExpectations(std::string("0: ") + c.countBytes).at(0).second))
            << c.writes;
        EXPECT_EQ(Hex(std::string(reinterpret_cast<const char *>(answer.buffer.data()) + c.lastEntry, 8)),
                  Hex(ParseExpectations("0: 00 00 10 00 20 00 01 00").at(0).second))
            << c.writes;
    }
}

// Sets change exactly the bytes expected; refusals leave the image as it was.
TEST(RfAccess, SetsStoreOrRefuse) {
    struct Case {
        const char *keyword;
        std::string text;
        int result;
        int image;
        std::string expect;
    };
    // AGC DCS stores its 64 pairs as 16-bit first values at 15736 and 32-bit second values at
    // 16376.
    const std::string agc = "15736: " + Repeat("01 00", 64) + "; 16376: " + Repeat("02 00 00 00", 64);
    // RXLEV_COMP GSM 1000 10 -5 follows the band 0 wrap: FB (-5) goes into 11 bytes for slots
    // 0..10 at 4911 and 24 bytes for slots 524..547 at 4911 + 524 = 5435. PCM_DL_FILTER stores its
    // five values in reverse order, and CLASS_CRYPTO UEA/0 clears the A5/1 and A5/2 words set by
    // the load. TX_POWER_ADJUST PCS from 500 is refused because 500 lies below the PCS start, 512.
    const Case cases[] = {
        {"MSTYPE", "MODEM", 0, 1, "44444: 02 00"},
        {"MSTYPE", "FOO", 1, 1, ""},
        // The compile alone writes the check digits.
        {"IMEI_TAC", "123456", 0, 2, "2: 10 32 54 06"},
        {"IMEI_TAC", "1234567", 1, 2, ""},
        {"CLASS_CRYPTO", "UEA/0", 0, 1, "24362: 00 00 00 00; 24436: 01 00"},
        {"CLASS_PHASE", "R99", 0, 1, ""},
        {"BT_DEVICE_ADDR", "001122334455", 0, 2, ""},
        // The list position is 0 after a read: entry 0 is rewritten, the count becomes 1.
        {"WRITE", "ANYBAND 1 2", 0, 1, "17144: 00 00 01 00 02 00 01 00; 23544: 01 00"},
        {"WRITE", "ANYBAND 1", 1, 1, ""},
        {"DELAY", "PCS 5", 0, 1, ""},
        {"AGC", "DCS " + Repeat("1 2", 64), 0, 1, agc},
        {"AGC", "DCS 1 2", 1, 1, ""},
        {"SYSGAIN", "GSM " + Repeat("1", 63) + " x", 1, 2, "18: " + Repeat("01 00", 64)},
        {"PCM_DL_FILTER", "0 1 1 2 3 4 5", 0, 1, "45622: 05 00 04 00 03 00 02 00 01 00"},
        {"PCM_UL_FILTER", "0 3 1 2 3 4 5", 1, 1, ""},
        {"TXSCALE_TEMPS", "4 5 6", 0, 1, "25978: 04 00 05 00 06 00"},
        {"TXSCALE_TABLE_SELECT", "GSM GMSK " + Repeat("1", 19), 0, 1, "26498: " + Repeat("01", 19)},
        {"RXLEV_COMP", "GSM 1000 10 -5", 0, 2, "4911: " + Repeat("FB", 11) + "; 5435: " + Repeat("FB", 24)},
        {"RXLEV_COMP", "DCS 511 600 1", 1, 2, ""},
        {"RXLEV_COMP", "GSM 1000 10 65", 1, 2, ""},
        {"TX_DB_CONVERT", "GSM 8PSK " + Numbers(1, 128), 0, 2, "788: " + WordBytes(1, 128)},
        {"TX_DB_CONVERT", "GSM 8PSK " + Numbers(1, 127), 1, 2, ""},
        {"TX_POWER_PARM", "DCS 8PSK 3 1 2 3 4 5 2 1 3 2 1", 0, 1,
         "27200: 01 00; 27504: 02 00; 28112: 04 00; 28416: 03 00; 28720: 05 00; 29024: 32 21; 29328: 01 00"},
        {"TX_TA_ADJUST", "1 -1 2 -2 3 -3 4 -8", 0, 1, "31246: 01 FF 02 FE 03 FD 04 F8"},
        {"TX_PROFILE_UP0", "GMSK " + Numbers(1, 14), 1, 1, ""},
        {"TX_PROFILE_UP0", "GMSK " + Numbers(1, 12), 1, 1, ""},
        {"TX_PROFILE_UP0", "8PSK " + Numbers(1, 13), 0, 1, "29538: " + WordBytes(1, 13)},
        {"MIXED_TX_PROFILE_UP", "GMSK 0 " + Numbers(1, 9), 1, 1, ""},
        {"TX_POWER_ADJUST", "DCS GMSK 512 512 1 2 3", 0, 1, "35512: 01 02 03"},
        {"TX_POWER_ADJUST", "PCS GMSK 500 512 1 2 3", 1, 1, ""},
        {"TX_GPIO_TXON_STATE", "PCS 8PSK 1 2 3", 1, 1, ""},
        {"TX_GPIO_TXON_DELAY", "GSM GMSK 3 1 2", 1, 1, ""},
        {"RX_GPIO_DELAY", "GSM MON 1", 1, 1, ""},
    };
    CompileSession session;
    // The loaded WRITE line gives the command list an entry before the WRITE set case rewrites it,
    // and the loaded CLASS_CRYPTO sets the words the UEA/0 case clears.
    LoadArea(session, "WRITE ANYBAND 0x10 0x20\nDELAY PCS 5\nCLASS_CRYPTO A5/1 A5/2\nRFIC VDX5812\n");
    for (const auto &c : cases) {
        // Each case reads the image before and after its own call, so the earlier cases' changes
        // are part of each later baseline.
        const std::string before = WrittenImage(session, c.image);
        EXPECT_EQ(SetText(c.keyword, c.text), c.result) << c.keyword << " " << c.text;
        ExpectOnlyChanged(before, WrittenImage(session, c.image), ParseExpectations(c.expect), c.image,
                          std::string(c.keyword) + " " + c.text);
    }
}

// options starts with 'x' and count with 77. A case expecting empty text and 77 thus shows that
// the call cleared the text and left count alone; TX_DB_CONVERT answers N/A with count 1.
TEST(RfAccess, OptionLists) {
    struct Case {
        const char *keyword;
        const char *text;
        int count;
    };
    const Case cases[] = {
        {"MSTYPE", "HANDSET PC_CARD MODEM ", 3},
        {"CLASS_CRYPTO",
         "A5/1 A5/2 A5/3 A5/4 A5/5 A5/6 A5/7 GEA/1 GEA/2 GEA/3 GEA/4 GEA/5 GEA/6 GEA/7 UEA/0 UEA/1 ", 16},
        {"TX_DB_CONVERT", "N/A", 1},
        {"TX_POWER_PARM", "", 77},
        {"RFIC", "", 77},
    };
    for (const auto &c : cases) {
        std::array<char, 5000> options{};
        options[0] = 'x';
        uint8_t count = 77;
        EXPECT_EQ(TOOL_GetParmOptions(c.keyword, &count, options.data()), 0) << c.keyword;
        EXPECT_STREQ(options.data(), c.text);
        EXPECT_EQ(count, c.count) << c.keyword;
    }
}

} // namespace
} // namespace sysparm_test
