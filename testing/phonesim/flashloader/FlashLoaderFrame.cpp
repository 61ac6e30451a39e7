/*
 * Renders a frame as readable text for violation messages: a command shows its one-byte id, and a
 * message shows its id, its flags and each parameter in hex.
 */
#include "phonesim/FlashLoaderFrame.h"

#include <cstdio>

namespace vrdn::phonesim {

std::string FlashLoaderFrame::Describe() const {
    char text[64];
    if (command) {
        std::snprintf(text, sizeof text, "command 0x%02X", id);
        return text;
    }
    std::snprintf(text, sizeof text, "message 0x%04X flags %u", id, flags);
    std::string result = text;
    for (uint32_t param : params) {
        std::snprintf(text, sizeof text, " 0x%X", param);
        result += text;
    }
    return result;
}

} // namespace vrdn::phonesim
