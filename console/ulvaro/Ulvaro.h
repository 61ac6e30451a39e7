#pragma once

namespace vrdn::console {

// ulvaro port speed -b image | port speed -f image address
int RunUlvaro(int argc, char **argv);

} // namespace vrdn::console
