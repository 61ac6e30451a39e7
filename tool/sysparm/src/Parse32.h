#pragma once
#include <cstdint>

namespace vrdn::sysparm {

// One number of a parameter line, read as the C library's 32-bit strtoul
// (unsigned) or strtol (signed) would in base 0: leading blanks, a sign,
// "0x" for hexadecimal, a leading "0" for octal; too large values saturate
// and an unsigned conversion negates modulo 2^32.
struct Parse32Result {
    bool complete = false; // no character left over after the number
    uint32_t value = 0;    // the converted bits (signed values as two's complement)
};

Parse32Result Parse32(const char *token, bool isSigned);

} // namespace vrdn::sysparm
