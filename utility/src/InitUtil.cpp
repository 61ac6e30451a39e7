/*
 * Reads values from the running program's ini file, for both char and wide texts, through one
 * template.
 */
#include "brinmor/InitUtil.h"

#include <string>

#include "vrdn/platform/ini.h"
#include "vrdn/platform/program.h"

namespace {

constexpr unsigned kSmallestSize = 2;

// Returns false for a null argument, a buffer too small for one character plus NUL, or no ini
// path. Otherwise returns whether the value read stayed shorter than size - 1 characters.
template <class C> bool ReadProgramValue(const C *section, const C *key, C *out, unsigned size) {
    if (!section || !key || !out || size < kSmallestSize)
        return false;
    std::string file = vrdn::platform::ProgramIniPath();
    if (file.empty())
        return false;
    // With this empty default, a missing file, section or key reads as an empty text of length 0,
    // which returns true.
    const C empty[] = {C(0)};
    // A value that fills the buffer may have been cut.
    return vrdn::platform::IniReadString(section, key, empty, out, size, file) != size - 1;
}

} // namespace

bool InitUtil::GetInitValue(const char *section, const char *key, char *out, unsigned size) {
    return ReadProgramValue(section, key, out, size);
}

bool InitUtil::GetInitValueW(const wchar_t *section, const wchar_t *key, wchar_t *out, unsigned size) {
    return ReadProgramValue(section, key, out, size);
}

InitUtil &InitUtil::operator=(const InitUtil &) { return *this; }
