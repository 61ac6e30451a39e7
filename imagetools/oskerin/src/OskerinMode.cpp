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

std::optional<std::uint32_t> ParseBaseAddress(const std::string &modeWord) {
    std::size_t begin = modeWord.find_first_not_of(" \t");
    if (begin == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t end = modeWord.find_last_not_of(" \t") + 1;
    // "0x10", "x10" and "10" are the same address.
    if (end - begin > 2 && modeWord[begin] == '0' && (modeWord[begin + 1] == 'x' || modeWord[begin + 1] == 'X')) {
        begin += 2;
    } else if (end - begin > 1 && (modeWord[begin] == 'x' || modeWord[begin] == 'X')) {
        begin += 1;
    }
    std::uint64_t value = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const int digit = HexDigit(modeWord[i]);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value << 4 | static_cast<std::uint64_t>(digit);
        if (value > UINT32_MAX) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(value);
}

std::optional<ModeChoice> ChooseMode(const std::string &modeWord, const std::string &fourth) {
    if (strcasecmp(modeWord.c_str(), "checksum") == 0) {
        return ModeChoice{strcasecmp(fourth.c_str(), "bootcode") == 0 ? Mode::Bootcode : Mode::Checksum, 0};
    }
    if (strcasecmp(modeWord.c_str(), "nandboot") == 0) {
        return ModeChoice{Mode::Nandboot, 0};
    }
    const std::optional<std::uint32_t> address = ParseBaseAddress(modeWord);
    if (!address) {
        return std::nullopt;
    }
    return ModeChoice{Mode::BaseAddress, *address};
}

} // namespace vrdn::oskerin
