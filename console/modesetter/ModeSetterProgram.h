#pragma once

#include <cstdint>

namespace vrdn::console {

struct ModeSetterProgram {
    const char *usage;  // "\nUsage:  <Name> port buadrate\n"
    const char *title;  // the banner's title
    const char *action; // printed before the mode is set
    uint8_t mode;       // 'u' or 'c'
};

// program port baudrate: sets the phone's mode through the older variant.
int RunModeSetter(int argc, char **argv, const ModeSetterProgram &program);

} // namespace vrdn::console
