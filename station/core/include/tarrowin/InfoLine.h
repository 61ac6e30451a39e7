#pragma once
// The info line that "Start" builds: OTP, image kind and post action.

#include <string>

#include "kestrant/AppInfo.h"
#include "kestrant/ImageInfo.h"

namespace tarrowin {

// current: the line's text so far (only its first 99 characters count).
std::string BuildInfoLine(const std::string &current, const ImageInfo &images, const AppInfo &texts);

} // namespace tarrowin
