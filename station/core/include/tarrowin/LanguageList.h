#pragma once
// The language list and the configuration dialog's own language table.

#include <string>
#include <vector>

#include "kestrant/AppInfo.h"
#include "tarrowin/ConfigurationModel.h"
#include "tarrowin/Prompt.h"

namespace tarrowin {

// The names of the ".lng" files of folder (cut to 50 characters, then at
// their first ".lng"), in folder order; folders are passed over.
std::vector<std::string> ListLanguageFiles(const std::string &folder);

// Fills the list, loads table from the stored language and selects the
// stored language's entry (or the first).
void InitLanguage(ConfigurationModel &model, AppInfo &table, const std::string &settingsFile);

// Loads the selected language into table; a file that cannot be loaded or
// lacks a required text moves the selection back and shows its box.
void OnLanguageChange(ConfigurationModel &model, AppInfo &table, IPrompt &prompt,
                      const std::string &settingsFile);

// "/lng/<name>.lng", as "Apply" writes it.
std::string LanguageSetting(const std::string &name);

} // namespace tarrowin
