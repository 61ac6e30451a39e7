#pragma once

namespace vrdn::console {

// gastrel port baud mode: waits for the phone's heartbeat, sends the mode
// byte and waits for the phone's confirmation.
int RunGastrel(int argc, char **argv);

} // namespace vrdn::console
