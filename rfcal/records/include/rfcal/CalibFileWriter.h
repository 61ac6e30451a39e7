#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace rfcal {

// Writes the whole image to a new file beside the target and renames it over
// the target, so a save that fails part way leaves the old file as it was and
// no partial file behind. A link is followed and kept; a file that may not be
// written is refused; the new file takes the old one's permission bits. A
// device or pipe is written directly. False when the file could not be
// written.
bool WriteCalibFile(const std::string &path, std::span<const std::uint8_t> image);

} // namespace rfcal
