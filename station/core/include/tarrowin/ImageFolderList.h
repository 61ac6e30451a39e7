#pragma once
// The image folder list: every variants entry "<P>/variants/<N>" (the file
// image preparation reads) beside a folder "<P>/<N>" that holds a boot image.

#include <string>

#include "tarrowin/ConfigurationModel.h"

namespace tarrowin {

// Searches root and adds what it finds; the list is never emptied. Returns
// how many boot images were found.
size_t FillImageFolderList(ConfigurationModel &model, const std::string &root);

// "<P>/variants/<N>" -> "<P>/<N>": the last two components give way to the last.
std::string ImageFolderOf(const std::string &entry);

} // namespace tarrowin
