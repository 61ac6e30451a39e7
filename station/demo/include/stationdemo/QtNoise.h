#pragma once
// Lines Qt prints that say nothing about the demo: the offscreen platform's
// size-hints notice on every window, and the runtime-folder notice of a
// session without XDG_RUNTIME_DIR. Every other message passes.

#include <string_view>

namespace vrdn::stationdemo {

bool IsQtNoise(std::string_view message);

} // namespace vrdn::stationdemo
