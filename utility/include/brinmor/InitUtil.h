#pragma once
// Values of the running program's own ini file (VRDN_PROGRAM_INI, or the
// executable's path with the extension "ini").

#include "brinmor/Export.h"

class BRINMOR_API InitUtil {
public:
    // False for null arguments, a size below 2, no ini path, or a value that
    // filled the buffer (size - 1 characters: it may be cut). A missing file,
    // section or key gives true and an empty text.
    static bool GetInitValue(const char *section, const char *key, char *out, unsigned size);
    static bool GetInitValueW(const wchar_t *section, const wchar_t *key, wchar_t *out, unsigned size);

    InitUtil &operator=(const InitUtil &);
};
