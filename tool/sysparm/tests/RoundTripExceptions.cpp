/*
 * Records what is known about printing a compiled image back to text and compiling that text
 * again. It lists the byte ranges expected to come back different and compares two image sets
 * against those ranges. It also lists the keywords whose printed lines never compile, and reads
 * the problem keywords out of a no-fail compile report.
 */
#include "RoundTripExceptions.h"

#include <gtest/gtest.h>

#include <sstream>

namespace sysparm_test {

std::vector<RoundTripException> SharedRoundTripExceptions() {
    std::vector<RoundTripException> list = {
        {"DEFAULT_ENABLED_LOGIDS", 1, 26702, 256, "text rows have no print form"},
        {"ACTIVE_CINDEX_LIMIT", 1, 27078, 2, "obsolete rows are not printed (the default comes back)"},
        {"BATT_CAL_REF_VOLT_LOW", 1, 33748, 2, "prints with the dependent image"},
        {"BATT_CAL_REF_VOLT_HIGH", 1, 33750, 2, "prints with the dependent image"},
        {"DCXO_TCOMP_BMR", 1, 33752, 2, "prints with the dependent image"},
        {"LDO_AX1_VALUE", 1, 33761, 1, "prints its low five bits"},
        {"PMU_REG_0x54_PWMLEDCTRL3", 1, 33848, 1, "register rows have no print form"},
        {"PMU_USB_RC_CURRENT", 1, 33984, 1, "no print form"},
        // An image compiled without ECHO_DUAL_EC_BLOCKSIZE and _ECLEN holds
        // zeros; their printed zeros compile to the derived words.
        {"ECHO_DUAL_EC_BLOCKSIZE fixed words", 1, 34926, 8, "written by any block size line"},
        {"checksum", 1, 71654, 2, "follows the bytes above"},
    };
    // Adds 18 ranges of 16 bytes, one every 1436 bytes. Record 0 covers 45470 to 45485, record 1
    // starts at 46906, and record 17 ends at 69897, below the checksum at 71654.
    for (std::size_t record = 0; record < 18; ++record) {
        list.push_back({"ECHO_DUAL_EC_BLOCKSIZE and _ECLEN derived words", 1, 44592 + 1436 * record + 878, 16,
                        "derived from the printed zeros"});
    }
    return list;
}

void ExpectRoundTripDifferences(std::span<const RoundTripException> expected,
                                std::span<const std::string> first, std::span<const std::string> second,
                                const std::string &what) {
    // Bytes are compared by index, so both sets must hold the same number of images and each pair
    // must have the same length.
    ASSERT_EQ(first.size(), second.size()) << what;
    for (std::size_t index = 0; index < first.size(); ++index) {
        const int image = static_cast<int>(index) + 1;
        const std::string &a = first[index];
        const std::string &b = second[index];
        ASSERT_EQ(a.size(), b.size()) << what << " image " << image;
        // Marks every byte that a range for this image covers; ranges may overlap. A range whose
        // bytes come back unchanged fails the test, and so does any unmarked byte that differs.
        std::vector<bool> listed(a.size(), false);
        for (const auto &e : expected) {
            if (e.image != image) {
                continue;
            }
            // Stops this image if a range runs past its end, before the marking loop would index
            // beyond listed.
            ASSERT_LE(e.offset + e.bytes, a.size()) << e.keyword;
            EXPECT_NE(a.substr(e.offset, e.bytes), b.substr(e.offset, e.bytes))
                << what << ": " << e.keyword << " at " << e.offset << " is listed but comes back ("
                << e.reason << ")";
            for (std::size_t i = e.offset; i < e.offset + e.bytes; ++i) {
                listed[i] = true;
            }
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_TRUE(listed[i] || a[i] == b[i])
                << what << ": image " << image << " byte " << i << " differs and is not listed";
        }
    }
}

std::set<std::string> NeverCompilingBack() {
    return {"GPIO",
            "TX_PROFILE_UP0",
            "TX_PROFILE_UP1",
            "TX_PROFILE_UP2",
            "TX_PROFILE_UP3",
            "TX_PROFILE_UP4",
            "TX_PROFILE_UP5",
            "TX_PROFILE_DN0",
            "TX_PROFILE_DN1",
            "TX_PROFILE_DN2",
            "TX_PROFILE_DN3",
            "TX_PROFILE_DN4",
            "TX_PROFILE_DN5",
            "MIXED_TX_PROFILE_UP",
            "MIXED_TX_PROFILE_DN",
            "TX_GPIO_TXOFF_STATE",
            "TX_GPIO_TXOFF_DELAY",
            "TX_GPIO_SHUTDOWN_STATE",
            "TX_GPIO_SHUTDOWN_DELAY"};
}

std::set<std::string> ProblemKeywords(const std::string &report) {
    std::set<std::string> keywords;
    std::istringstream lines(report);
    std::string line;
    bool afterProblem = false;
    while (std::getline(lines, line)) {
        if (afterProblem) {
            // "<token count>:<line as read>"
            const auto colon = line.find(':');
            if (colon != std::string::npos) {
                const auto end = line.find_first_of(" \t", colon + 1);
                keywords.insert(line.substr(colon + 1, end == std::string::npos ? end : end - colon - 1));
            }
        }
        // The flag is set after a line has been read, so the keyword is taken from the line that
        // follows each line starting with "Problem (". Example: "2:RXSAMP_CNT 99" yields
        // RXSAMP_CNT. A line with no blank after the keyword keeps everything after the colon.
        afterProblem = line.rfind("Problem (", 0) == 0;
    }
    return keywords;
}

} // namespace sysparm_test
