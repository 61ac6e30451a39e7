/*
 * Checks the bounds of ParmTextBuffer's 5000 bytes. AppendF stops the text at 4999 characters,
 * keys loaded from a host buffer are read only inside it, and PutU16 accepts an offset only when
 * both of its bytes fit.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "ParmTextBuffer.h"

namespace vrdn::sysparm {
namespace {

TEST(ParmTextBuffer, OptionTextStopsAt4999Characters) {
    ParmTextBuffer buffer;
    buffer.Clear();
    bool fitted = true;
    int written = 0;
    while (fitted) {
        // Each append adds 15 characters; 333 appends fill 4995, and the 334th keeps the 4 that
        // still fit and returns false, so written ends at 334.
        fitted = buffer.AppendF("%s ", "NAME_OF_TWELVE");
        ++written;
    }
    EXPECT_EQ(std::strlen(buffer.Text()), 4999u);
    EXPECT_EQ(written, 4999 / 15 + 1);
    EXPECT_FALSE(buffer.AppendF("%s", "x")); // full: nothing more fits
}

TEST(ParmTextBuffer, KeysAndAnswerPlaceAreBounded) {
    std::array<char, 5000> host{};
    // Two keys, "GSM" and "0", each NUL-terminated, filling 6 bytes.
    std::memcpy(host.data(),
                "GSM\0"
                "0\0",
                6);
    ParmTextBuffer buffer;
    buffer.LoadFrom(host.data());
    EXPECT_STREQ(buffer.Key(0), "GSM");
    EXPECT_STREQ(buffer.Key(1), "0");
    // AfterKeys(n) is the offset past the first n keys: 0 for none, and 4 + 2 = 6 for both.
    EXPECT_EQ(buffer.AfterKeys(0), 0u);
    EXPECT_EQ(buffer.AfterKeys(2), 6u);
    // Offset 4998 uses bytes 4998 and 4999; offset 4999 would need byte 5000.
    EXPECT_TRUE(buffer.PutU16(4998, 0xBEEF));
    EXPECT_FALSE(buffer.PutU16(4999, 1));

    // Keys that never end inside the buffer are not read beyond it.
    host.fill('A');
    // With no NUL anywhere, Key(0) finds no key and AfterKeys stops at 5000.
    buffer.LoadFrom(host.data());
    EXPECT_EQ(buffer.Key(0), nullptr);
    EXPECT_EQ(buffer.AfterKeys(1), 5000u);
}

} // namespace
} // namespace vrdn::sysparm
