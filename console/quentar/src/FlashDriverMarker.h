#pragma once
// Whether an image is itself a flash driver: it carries the marker text.

#include <cstdio>

namespace vrdn::console {

// Searches the whole file from its start for "FLASH_DRIVER_ID_TAG"; the
// file's position is left at its end.
bool ImageHoldsFlashDriverMarker(std::FILE *image);

} // namespace vrdn::console
