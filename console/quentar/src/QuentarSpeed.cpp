/*
 * Turns the uploader's speed argument into a code and its baud rate. A three-digit prefix is tried
 * first; otherwise the first character (a digit 0 to 9 or a letter a to g) indexes the
 * seventeen-entry rate table.
 */
#include "QuentarSpeed.h"

#include <cctype>
#include <cstring>

namespace vrdn::console {

namespace {
constexpr uint32_t kRates[] = {110,   300,    1200,   2400,   4800,   9600,    19200,   28800,  38400,
                               57600, 115200, 230400, 460800, 921600, 1228800, 1843200, 3686400};
constexpr int kCodeCount = static_cast<int>(sizeof(kRates) / sizeof(kRates[0]));

struct ThreeDigitForm {
    const char *text;
    int code;
};
constexpr ThreeDigitForm kThreeDigitForms[] = {{"115", 10}, {"230", 11}, {"460", 12}, {"921", 13}};
constexpr int kFirstLetterCode = 10;
} // namespace

uint32_t QuentarRate(int code) { return code >= 0 && code < kCodeCount ? kRates[code] : 0; }

std::optional<QuentarSpeed> DecodeQuentarSpeed(const char *argument) {
    // Prefixes win over the single-character rule: "115" gives code 10, while "11" falls through
    // to code 1 (300 baud).
    for (const ThreeDigitForm &form : kThreeDigitForms) {
        if (std::strncmp(argument, form.text, 3) == 0) {
            return QuentarSpeed{form.code, QuentarRate(form.code)};
        }
    }
    // Only the first character counts from here, so "dx" is code 13. An empty argument reads its
    // terminating zero, which is neither digit nor letter, and gives nullopt.
    const unsigned char first = static_cast<unsigned char>(argument[0]);
    int code = -1;
    if (first >= '0' && first <= '9') {
        code = first - '0';
    } else {
        const int letter = std::tolower(first);
        // With 17 codes and letters starting at code 10, the letters run from 'a' to 'a' + 6 = 'g'
        // (codes 10 to 16). "h" or "z" leave the code at -1.
        if (letter >= 'a' && letter < 'a' + (kCodeCount - kFirstLetterCode)) {
            code = kFirstLetterCode + (letter - 'a');
        }
    }
    if (code < 0) {
        return std::nullopt;
    }
    return QuentarSpeed{code, QuentarRate(code)};
}

} // namespace vrdn::console
