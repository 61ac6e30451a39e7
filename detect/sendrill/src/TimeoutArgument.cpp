/*
 * Parses the time-out like atoi, but clamped: no argument gives 10, and anything not from 1 to 200
 * gives 200.
 */
#include "TimeoutArgument.h"

#include <cctype>

namespace vrdn::sendrill {

int TimeoutArgument::Seconds(const char *argument) {
    if (!argument) {
        return kDefaultSeconds;
    }
    const char *at = argument;
    while (std::isspace(static_cast<unsigned char>(*at))) {
        ++at;
    }
    bool negative = false;
    if (*at == '+' || *at == '-') {
        negative = *at == '-';
        ++at;
    }
    // Counting stops past the limit, so no digit string can overflow.
    long value = 0;
    // For example, 12345 stops at 1234 and gives 200, and "  +15s" gives 15.
    for (; std::isdigit(static_cast<unsigned char>(*at)) && value <= kMaxSeconds; ++at) {
        value = value * 10 + (*at - '0');
    }
    if (negative || value <= 0 || value > kMaxSeconds) {
        return kMaxSeconds;
    }
    return static_cast<int>(value);
}

} // namespace vrdn::sendrill
