#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace rfcal {

// Creates or empties the file and writes the whole image. Every write and the
// close are checked; on a failure after the file was created a regular file
// is removed again, so no partial file is left that would read back as
// another layout. False when the file could not be written.
bool WriteCalibFile(const std::string &path, std::span<const std::uint8_t> image);

} // namespace rfcal
