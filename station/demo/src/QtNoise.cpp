/*
 * Filters Qt messages by substring: any message containing an entry of kNoise anywhere counts as
 * noise.
 */
#include "stationdemo/QtNoise.h"

namespace vrdn::stationdemo {

namespace {
constexpr std::string_view kNoise[] = {
    "propagateSizeHints",
    "XDG_RUNTIME_DIR not set",
};
} // namespace

bool IsQtNoise(std::string_view message) {
    for (std::string_view noise : kNoise) {
        if (message.find(noise) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

} // namespace vrdn::stationdemo
