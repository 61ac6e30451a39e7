#pragma once
// Current-folder and path helpers of the station.

#include <string>

#include "kestrant/Export.h"

class KESTRANT_API ImagePath {
public:
    // Makes folder the current directory ('\' read as '/'); an empty text or
    // a failed change gives false.
    static bool SetCurrectDirectory(const std::string &folder);
    // The text before the last '/' ('\' read as '/'); empty when there is none.
    static std::string GetPathFromFilePath(const std::string &path);
};
