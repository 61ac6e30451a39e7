#pragma once
#include <string>
#include <string_view>

namespace rfcal {

// The chosen save path without its extension: cut at the last "." of the
// file name only, so a dot in a folder name never counts. A path without one
// is returned whole.
std::string CutSaveExtension(std::string_view path);

} // namespace rfcal
