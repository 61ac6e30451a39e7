// Carvolt's rules for a port's name and description, and the decoding of
// both in the caller's locale.

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "PortText.h"

using vrdn::carvolt::PortText;

namespace {

// Only ASCII 0 to 9 count as digits; an empty string, a sign, a blank or the Arabic-Indic digit
// U+0661 gives 0.
TEST(PortTextTest, DigitTest) {
    const std::pair<const wchar_t *, int> cases[] = {
        {L"", 0},    {L"0", 1},  {L"0123456789", 1}, {L"12a", 0},
        {L"a12", 0}, {L" 1", 0}, {L"+1", 0},         {L"\u0661", 0},
    };
    for (const auto &[text, expected] : cases) {
        EXPECT_EQ(expected, PortText::IsAllDigits(text)) << static_cast<const void *>(text);
    }
}

TEST(PortTextTest, PortNames) {
    struct Case {
        std::wstring name;
        int number; // -1: not a port name
    };
    // The prefix is COM in any case, followed only by ASCII digits, and leading zeros are allowed.
    // The value, not the length, must stay within 0 to 255, so COM2147483648, one past the largest
    // int, is refused, as is a Cyrillic lookalike of C.
    const Case cases[] = {
        {L"COM12", 12},
        {L"com7", 7},
        {L"cOm8", 8},
        {L"COM007", 7},
        {L"COM0", 0},
        {L"COM255", 255},
        {L"COM00000000000000000000255", 255},
        {L"COM", -1},
        {L"COMA", -1},
        {L"COM1a", -1},
        {L"LPT1", -1},
        {L"COM5.desc", -1},
        {L"COM256", -1},
        {L"COM-1", -1},
        {L" COM1", -1},
        {L"CO", -1},
        {L"", -1},
        {L"COM12345678901234567890", -1},
        {L"COM2147483648", -1},
        {L"\u0421OM1", -1},
        {L"COM\u0661", -1},
    };
    for (const auto &c : cases) {
        const auto number = PortText::PortNumber(c.name);
        if (c.number < 0) {
            EXPECT_FALSE(number) << c.name.size();
        } else {
            ASSERT_TRUE(number) << c.number;
            EXPECT_EQ(c.number, *number);
        }
    }
}

TEST(PortTextTest, DescriptionIsTheReferenceTextOrALeadingPartOfIt) {
    // Matching is case-sensitive and by prefix of Veradyne USB to Serial: the empty text passes,
    // while any extra character, even a trailing blank, fails.
    const std::pair<std::wstring, bool> cases[] = {
        {L"Veradyne USB to Serial", true},
        {L"Veradyne USB", true},
        {L"", true},
        {L"Veradyne USB to Serial Port", false},
        {L"veradyne usb to serial", false},
        {L"VERADYNE USB TO SERIAL", false},
        {L"USB to Serial", false},
        {L"Serial Port", false},
        {L"Veradyne USB to Serial ", false},
    };
    for (const auto &[description, matches] : cases) {
        EXPECT_EQ(matches, PortText::DescriptionMatches(description)) << description.size();
    }
}

// In the C locale the limit is 255 characters: 255 decode and 256 give nullopt. Decoding stops at
// an embedded NUL.
TEST(PortTextTest, DecodesPlainTextUpToTheBufferInTheCLocale) {
    ASSERT_TRUE(std::setlocale(LC_ALL, "C"));
    EXPECT_EQ(std::wstring(L"COM7"), PortText::Decode("COM7").value());
    EXPECT_EQ(std::wstring(255, L'x'), PortText::Decode(std::string(255, 'x')).value());
    EXPECT_FALSE(PortText::Decode(std::string(256, 'x')));
    EXPECT_EQ(std::wstring(L"Veradyne"), PortText::Decode(std::string("Veradyne\0 Port", 14)).value());
    EXPECT_EQ(std::wstring(), PortText::Decode("").value());
    // Bytes beyond ASCII are no text in the C locale.
    EXPECT_FALSE(PortText::Decode("COM\xc3\xa9"));
}

TEST(PortTextTest, DecodesInTheCallersLocaleCountingCharactersNotBytes) {
    if (!std::setlocale(LC_ALL, "C.UTF-8")) {
        GTEST_SKIP() << "no C.UTF-8 locale";
    }
    // In UTF-8 the limit counts wide characters: 255 copies of a two-byte é (510 bytes) decode, a
    // 256th fails, and a cut or invalid sequence gives nullopt.
    EXPECT_EQ(std::wstring(L"Veradyne \u00e9"), PortText::Decode("Veradyne \xc3\xa9").value());
    std::string accents;
    for (int i = 0; i < 255; ++i) {
        accents += "\xc3\xa9";
    }
    EXPECT_EQ(255u, PortText::Decode(accents).value().size());
    EXPECT_FALSE(PortText::Decode(accents + "\xc3\xa9"));
    EXPECT_FALSE(PortText::Decode("cut \xc3"));
    EXPECT_FALSE(PortText::Decode("bad \xff"));
    // The C locale is restored, so later tests do not run under UTF-8.
    std::setlocale(LC_ALL, "C");
}

} // namespace
