#pragma once
// printf-style text for the boot-ROM phones' notes and violations.

#include <cstdarg>
#include <cstdio>
#include <string>

namespace vrdn::phonesim {

inline std::string BootRomText(const char *format, ...) __attribute__((format(printf, 1, 2)));
inline std::string BootRomText(const char *format, ...) {
    char text[160];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

} // namespace vrdn::phonesim
