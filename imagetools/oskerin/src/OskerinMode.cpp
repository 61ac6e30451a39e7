#include "OskerinMode.h"

#include <strings.h>

namespace vrdn::oskerin {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}
} // namespace

std::uint32_t ParseBaseAddress(const std::string &modeWord) {
    const std::size_t x = modeWord.find_first_of("xX");
    if (x == std::string::npos) {
        return 0;
    }
    std::uint32_t value = 0;
    for (std::size_t i = x + 1; i < modeWord.size(); ++i) {
        const int digit = HexDigit(modeWord[i]);
        if (digit < 0) {
            break;
        }
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

ModeChoice ChooseMode(const std::string &modeWord, const std::string &fourth) {
    if (strcasecmp(modeWord.c_str(), "checksum") == 0) {
        return {strcasecmp(fourth.c_str(), "bootcode") == 0 ? Mode::Bootcode : Mode::Checksum, 0};
    }
    if (strcasecmp(modeWord.c_str(), "nandboot") == 0) {
        return {Mode::Nandboot, 0};
    }
    return {Mode::BaseAddress, ParseBaseAddress(modeWord)};
}

} // namespace vrdn::oskerin
