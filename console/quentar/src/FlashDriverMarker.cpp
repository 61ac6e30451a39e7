#include "FlashDriverMarker.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace vrdn::console {

namespace {
constexpr std::string_view kMarker = "FLASH_DRIVER_ID_TAG";
constexpr size_t kChunk = 64 * 1024;
} // namespace

bool ImageHoldsFlashDriverMarker(std::FILE *image) {
    std::rewind(image);
    // A true substring search: the marker may begin inside a partial match
    // ("FFLASH_..."), and may straddle two chunks, so each chunk is searched
    // behind the last marker-length-minus-one bytes of the one before.
    std::vector<char> window(kMarker.size() - 1 + kChunk);
    size_t carried = 0;
    for (;;) {
        const size_t got = std::fread(window.data() + carried, 1, kChunk, image);
        if (got == 0) {
            return false;
        }
        const auto end = window.begin() + static_cast<long>(carried + got);
        if (std::search(window.begin(), end, kMarker.begin(), kMarker.end()) != end) {
            return true;
        }
        const size_t keep = std::min(carried + got, kMarker.size() - 1);
        std::memmove(window.data(), window.data() + carried + got - keep, keep);
        carried = keep;
    }
}

} // namespace vrdn::console
