#pragma once
// Frames of the flash-loader message protocol as the phone reads them.

#include <cstdint>
#include <string>
#include <vector>

namespace vrdn::phonesim {

struct FlashLoaderFrame {
    // A 4-byte command is one byte and three zero bytes, without tag or flags.
    bool command = false;
    uint16_t id = 0;
    uint16_t tag = 0;
    uint8_t flags = 0;
    std::vector<uint32_t> params;

    std::string Describe() const;
};

} // namespace vrdn::phonesim
