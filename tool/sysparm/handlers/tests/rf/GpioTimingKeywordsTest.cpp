/*
 * Checks the TX and RX GPIO state and delay keywords through the shared RfSession helpers. A
 * LineCase gives the lines read first, the line under test, two expected numbers, the image and
 * the bytes expected at its offsets. A PrintCase gives source text, a number and pieces of the
 * printed text. In the parse cases the first number is 0 on success, 4 for a value too many, 5 for
 * too few, 6 for a value out of range and 7 for an unknown word. The second number counts tokens
 * from 1, so in "TX_GPIO_SETUP_STATE GSM GMSK 3 x" the x is token 5.
 */
#include <gtest/gtest.h>

#include <string>

#include "RfSession.h"

namespace sysparm_test {
namespace {

TEST(GpioTimingKeywords, ParseCases) {
    // A failing line can still leave the values before it: in "TX_GPIO_SHUTDOWN_DELAY PCS 8PSK 2 9
    // 0x10000", token 6 (0x10000) is refused with 6, yet 9 is stored. A short
    // TX_GPIO_TXMIXED_STATE line keeps the later word (the 3 stays), while RX_GPIO_STATE clears
    // the rest. A delay's group word must be in range: 2 passes, while 3 and 65535 fail at token
    // 4.
    const LineCase cases[] = {
        {"", "TX_GPIO_TXON_STATE PCS 8PSK 0x12 0x34", 0, 0, 1, "31356: 12 00 34 00"},
        {"", "TX_GPIO_TXON_STATE PCS 8PSK", 5, 3, 1, ""},
        {"", "TX_GPIO_TXON_STATE PCS 8PSK 5", 5, 3, 1, ""},
        {"TX_GPIO_TXON_STATE PCS 8PSK 7 7\n", "TX_GPIO_TXON_STATE PCS 8PSK 1 2 3", 4, 6, 1, ""},
        {"", "TX_GPIO_TXON_STATE PCS QPSK 1 2", 7, 3, 1, ""},
        {"", "TX_GPIO_SETUP_DELAY GSM850 GMSK 1 0xFFFF", 0, 0, 1, "31312: 01 00 FF FF"},
        {"TX_GPIO_SETUP_STATE GSM GMSK 1 2\n", "TX_GPIO_SETUP_STATE GSM GMSK 3 x", 7, 5, 1,
         "31264: 03 00 00 00"},
        {"TX_GPIO_TXMIXED_STATE GSM GMSK 1 2 3\n", "TX_GPIO_TXMIXED_STATE GSM GMSK 4 5", 0, 0, 1,
         "31456: 04 00 05 00 03 00"},
        {"", "TX_GPIO_TXMIXED_STATE DCS GMSK 4 5 6", 0, 0, 1, "31468: 04 00 05 00 06 00"},
        {"", "TX_GPIO_TXMIXED_STATE DCS GMSK 4 5 6 7", 4, 7, 1, ""},
        {"", "TX_GPIO_TXOFF_DELAY GSM GMSK 2 7", 5, 4, 1, ""},
        {"", "TX_GPIO_TXOFF_DELAY GSM GMSK 2 7 8", 0, 0, 1, "31688: 07 00 08 00"},
        {"", "TX_GPIO_TXON_DELAY GSM GMSK 3 1 2", 6, 4, 1, ""},
        {"", "TX_GPIO_TXON_DELAY GSM GMSK 65535 1 2", 6, 4, 1, ""},
        {"", "TX_GPIO_TXON_DELAY GSM GMSK 0 1 2 3", 4, 7, 1, ""},
        {"", "TX_GPIO_TXMIXED_DELAY DCS 8PSK 1 1 2 3", 0, 0, 1, "31564: 01 00 02 00 03 00"},
        {"", "TX_GPIO_SHUTDOWN_DELAY PCS 8PSK 2 9 0x10000", 6, 6, 1, "31900: 09 00 00 00"},
        {"", "RX_GPIO_STATE GSM R--- 1 2 3", 0, 0, 1, "31968: 01 00 02 00 03 00"},
        {"RX_GPIO_STATE GSM R--- 9 9 9 9 9\n", "RX_GPIO_STATE GSM R--- 1 2 3", 0, 0, 1,
         "31968: 01 00 02 00 03 00 00 00 00 00"},
        {"", "RX_GPIO_STATE GSM MON 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17", 4, 18, 1, ""},
        {"", "RX_GPIO_STATE GSM MON 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", 0, 0, 1,
         "31904: 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00 09 00 0A 00 0B 00 0C 00 0D 00 0E 00 0F 00 "
         "10 00"},
        {"", "RX_GPIO_DELAY PCS RRRRR 1", 5, 3, 1, ""},
        {"", "RX_GPIO_DELAY PCS RRRRR 1 0x10000", 6, 5, 1, "33664: 01 00 00 00"},
        {"", "RX_GPIO_STATE GSM RRRRRR 1 2", 7, 3, 1, ""},
    };
    CheckLineCases(cases);
}

TEST(GpioTimingKeywords, PrintForms) {
    // Print shows state and delay words as 0x%04X and the group as a decimal. An RX row comes out
    // with 16 words, the unset ones as 0x0000.
    const PrintCase cases[] = {
        {"TX_GPIO_TXON_STATE PCS 8PSK 0x12 0x34\nTX_GPIO_TXOFF_STATE GSM GMSK 5 6\nTX_GPIO_TXMIXED_STATE GSM "
         "GMSK 1 2 3\n"
         "TX_GPIO_TXOFF_DELAY GSM GMSK 2 7 8\nTX_GPIO_TXMIXED_DELAY DCS 8PSK 1 1 2 3\nRX_GPIO_STATE GSM R--- "
         "1 2 3\n",
         5,
         {"\n// ---------------------- TX_GPIO_STATE ----------------------\n//\t\t\t\tBAND\tMODU \tSTATE1  "
          "STATE2\n"
          "// -----------------------------------------------------------\nTX_GPIO_SETUP_STATE     "
          "GSM\tGMSK\t0x0000\t"
          "0x0000\n",
          "TX_GPIO_TXON_STATE     PCS\tGMSK\t0x0000\t0x0000\nTX_GPIO_TXON_STATE     "
          "PCS\t8PSK\t0x0012\t0x0034\n\n",
          "//\t\t\t\tBAND\tMODU \tSTATE1  \n", "TX_GPIO_TXOFF_STATE     GSM\tGMSK\t0x0005\t\n",
          "TX_GPIO_SHUTDOWN_STATE     GSM\tGMSK\t0x0000\n",
          "TX_GPIO_TXMIXED_STATE     GSM\tGMSK\t0x0001\t0x0002\t0x0003\n",
          "\n//" + std::string(78, '*') + "\n//\t\t\tBAND    MODU   \tPL_GRP\tDELAY1  DELAY2\n",
          "TX_GPIO_TXOFF_DELAY     GSM\tGMSK\t2\t0x0007\t\n\n",
          "TX_GPIO_TXMIXED_DELAY     DCS\t8PSK\t1\t0x0001\t0x0002\t0x0003\n",
          "\n//*********************************** RX_GPIO **************************\n",
          "RX_GPIO_STATE\t     "
          "GSM\tR---\t0x0001\t0x0002\t0x0003\t0x0000\t0x0000\t0x0000\t0x0000\t0x0000\t0x0000\t"
          "0x0000\t0x0000\t0x0000\t0x0000\t0x0000\t0x0000\t0x0000\n",
          "RX_GPIO_DELAY\t     "
          "PCS\tRRRRR\t0x0000\t0x0000\t0x0000\t0x0000\t0x0000\t0x0000\t0x0000\t0x0000\t0x0000\t"
          "0x0000\t0x0000\t0x0000\t0x0000\t0x0000\t0x0000\t0x0000\n\n"},
         {}},
    };
    // The print case loads the six source lines, then looks for each expected piece in the printed
    // text.
    CheckPrintCases(cases);
}

} // namespace
} // namespace sysparm_test
