/*
 * Collects printf-style messages into one growing text, each message followed by a line feed.
 */
#include "DspReport.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace vrdn::sysparm {

void DspReport::Add(const char *format, ...) {
    std::vector<char> buffer(1024);
    va_list args;
    for (int pass = 0; pass < 2; ++pass) {
        va_start(args, format);
        // The first pass formats into 1024 bytes. When vsnprintf says more is needed, the buffer
        // grows to wanted+1 and the second pass fits. A formatting error adds an empty message,
        // which is just a line feed.
        const int wanted = std::vsnprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        if (wanted < 0) {
            buffer[0] = '\0';
            break;
        }
        if (static_cast<std::size_t>(wanted) < buffer.size()) {
            break;
        }
        buffer.resize(static_cast<std::size_t>(wanted) + 1); // a longer message is formatted again in full
    }
    text_ += buffer.data();
    text_ += '\n';
}

} // namespace vrdn::sysparm
