#pragma once
// The profile list: the names of the download profiles in the program's
// "profile" folder.

#include <string>

#include "tarrowin/ConfigurationModel.h"

namespace tarrowin {

// Empties list and map, then adds every profile; the one whose path equals
// the stored [Image] AP is selected.
void FillProfileList(ConfigurationModel &model, const std::string &settingsFile);

// The path from its first "/profile" on; the whole path without one.
std::string ProfilePathOf(const std::string &file);

} // namespace tarrowin
