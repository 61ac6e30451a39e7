#pragma once
// Ambrosk: creates and flashes the Android partition table of a phone that
// waits in USB download mode, from a menu (-i), a text script or an XML
// script (-b). Gives the exit code: 0, or -1.

namespace vrdn::ambrosk {

int RunAmbrosk(int argc, char **argv);

} // namespace vrdn::ambrosk
