/*
 * Checks that Load fails without the library or its functions, and that Mnemonic maps codes and
 * gaps.
 */
#include <gtest/gtest.h>

#include "vrdn/platform/dynlib.h"
#include "vrdn/platform/gpib_api.h"

using vrdn::platform::GpibApi;

namespace {

TEST(GpibApiTest, MissingLibraryOrFunctionGivesNothing) {
    // An empty override path makes the library absent.
    vrdn::platform::testing::OverrideLibrary(GpibApi::kSoname, "");
    EXPECT_EQ(nullptr, GpibApi::Load());
    // A library without the GPIB functions.
    vrdn::platform::testing::OverrideLibrary(GpibApi::kSoname, PLATFORM_LIBRARY);
    EXPECT_EQ(nullptr, GpibApi::Load());
    // Cleared so later tests use the real lookup.
    vrdn::platform::testing::ClearLibraryOverrides();
}

TEST(GpibApiTest, Mnemonics) {
    EXPECT_STREQ("EDVR", GpibApi::Mnemonic(0));
    EXPECT_STREQ("EBUS", GpibApi::Mnemonic(14));
    EXPECT_STREQ("ETAB", GpibApi::Mnemonic(20));
    EXPECT_STREQ("", GpibApi::Mnemonic(9));
    EXPECT_STREQ("", GpibApi::Mnemonic(13));
    EXPECT_STREQ("", GpibApi::Mnemonic(-1));
}

} // namespace
