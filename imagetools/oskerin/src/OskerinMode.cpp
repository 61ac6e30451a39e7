/*
 * Turns the mode argument into a ModeChoice: "checksum" and "nandboot" are matched without regard
 * to case, and any other word must parse wholly as a hexadecimal address, or ChooseMode gives
 * nothing.
 */
#include "OskerinMode.h"

#include <charconv>
#include <strings.h>

namespace vrdn::oskerin {

std::optional<std::uint32_t> ParseBaseAddress(const std::string &modeWord) {
    std::size_t begin = modeWord.find_first_not_of(" \t");
    if (begin == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t end = modeWord.find_last_not_of(" \t") + 1;
    // "0x10", "x10" and "10" are the same address.
    if (end - begin > 2 && modeWord[begin] == '0' &&
        (modeWord[begin + 1] == 'x' || modeWord[begin + 1] == 'X')) {
        begin += 2;
    } else if (end - begin > 1 && (modeWord[begin] == 'x' || modeWord[begin] == 'X')) {
        begin += 1;
    }
    std::uint32_t value = 0;
    const char *first = modeWord.data() + begin;
    const char *last = modeWord.data() + end;
    const auto [stop, error] = std::from_chars(first, last, value, 16);
    // from_chars stops at the first non-hex character and gives an error for no digits or a value
    // over 32 bits; stop != last refuses trailing text, as in "0x" (read as 0, then x) or "12x34".
    if (first == last || error != std::errc() || stop != last) {
        return std::nullopt;
    }
    return value;
}

std::optional<ModeChoice> ChooseMode(const std::string &modeWord, const std::string &fourth) {
    if (strcasecmp(modeWord.c_str(), "checksum") == 0) {
        // Only "bootcode" in the fourth argument changes the mode; any other fourth word is
        // ignored.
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
