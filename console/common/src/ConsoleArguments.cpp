#include "console/ConsoleArguments.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace vrdn::console {

bool PortNameFits(const char *name) { return std::strlen(name) < kPortNameField; }

void CopyPortName(char (&field)[kPortNameField], const char *name, size_t limit) {
    if (limit >= kPortNameField) {
        limit = kPortNameField - 1;
    }
    const size_t length = strnlen(name, limit);
    std::memcpy(field, name, length);
    field[length] = '\0';
}

uint32_t ReadHex(const char *text) {
    unsigned value = 0;
    if (std::sscanf(text, "%x", &value) != 1) {
        return 0;
    }
    return value;
}

uint32_t ReadInteger(const char *text) {
    int value = 0;
    if (std::sscanf(text, "%i", &value) != 1) {
        return 0;
    }
    return static_cast<uint32_t>(value);
}

int ReadDecimal(const char *text) {
    int value = 0;
    if (std::sscanf(text, "%d", &value) != 1) {
        return 0;
    }
    return value;
}

bool EqualsIgnoringCase(const char *text, const char *word) { return strcasecmp(text, word) == 0; }

bool BeginsWith(const char *text, const char *prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool BeginsWithIgnoringCase(const char *text, const char *prefix) {
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

} // namespace vrdn::console
