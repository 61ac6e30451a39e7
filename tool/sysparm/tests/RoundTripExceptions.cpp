#include "RoundTripExceptions.h"

#include <gtest/gtest.h>

namespace sysparm_test {

std::vector<RoundTripException> SharedRoundTripExceptions() {
    std::vector<RoundTripException> list = {
        {"ACTIVE_CINDEX_LIMIT", 1, 27078, 2, true, "obsolete rows are not printed (the default comes back)"},
        {"DEFAULT_ENABLED_LOGIDS", 1, 26702, 256, true, "text rows have no print form"},
        {"PMU_REG_0x54_PWMLEDCTRL3", 1, 33848, 1, true, "register rows have no print form"},
        {"PMU_USB_RC_CURRENT", 1, 33984, 1, true, "no print form"},
        {"LDO_AX1_VALUE", 1, 33761, 1, true, "prints its low five bits"},
        {"BATT_CAL_REF_VOLT_LOW", 1, 33748, 2, true, "prints with the dependent image"},
        {"BATT_CAL_REF_VOLT_HIGH", 1, 33750, 2, true, "prints with the dependent image"},
        {"DCXO_TCOMP_BMR", 1, 33752, 2, true, "prints with the dependent image"},
        // An image compiled without ECHO_DUAL_EC_BLOCKSIZE and _ECLEN holds
        // zeros; their printed zeros compile to the derived words.
        {"ECHO_DUAL_EC_BLOCKSIZE fixed words", 1, 34926, 8, true, "written by any block size line"},
        {"checksum", 1, 71654, 2, true, "follows the bytes above"},
        {"checksum", 2, 5908, 2, false, "follows the bytes above"},
    };
    for (std::size_t record = 0; record < 18; ++record) {
        list.push_back({"ECHO_DUAL_EC_BLOCKSIZE and _ECLEN derived words", 1, 44592 + 1436 * record + 878, 16,
                        true, "derived from the printed zeros"});
    }
    return list;
}

void MaskRoundTripExceptions(std::span<const RoundTripException> exceptions, std::span<std::string> first,
                             std::span<std::string> second) {
    for (const auto &e : exceptions) {
        const auto index = static_cast<std::size_t>(e.image - 1);
        if (index >= first.size() || index >= second.size()) {
            continue;
        }
        std::string &a = first[index];
        std::string &b = second[index];
        if (e.shownBySample) {
            EXPECT_NE(a.substr(e.offset, e.bytes), b.substr(e.offset, e.bytes))
                << e.keyword << ": " << e.reason;
        }
        a.replace(e.offset, e.bytes, e.bytes, '\0');
        b.replace(e.offset, e.bytes, e.bytes, '\0');
    }
}

} // namespace sysparm_test
