#include "brinmor/InitUtil.h"

#include <string>

#include "vrdn/platform/ini.h"
#include "vrdn/platform/program.h"

namespace {
constexpr unsigned kSmallestSize = 2;
} // namespace

bool InitUtil::GetInitValue(const char *section, const char *key, char *out, unsigned size) {
    if (!section || !key || !out || size < kSmallestSize)
        return false;
    std::string file = vrdn::platform::ProgramIniPath();
    if (file.empty())
        return false;
    // A value that fills the buffer may have been cut.
    return vrdn::platform::IniReadString(section, key, "", out, size, file) != size - 1;
}

bool InitUtil::GetInitValueW(const wchar_t *section, const wchar_t *key, wchar_t *out, unsigned size) {
    if (!section || !key || !out || size < kSmallestSize)
        return false;
    std::string file = vrdn::platform::ProgramIniPath();
    if (file.empty())
        return false;
    return vrdn::platform::IniReadString(section, key, L"", out, size, file) != size - 1;
}

InitUtil &InitUtil::operator=(const InitUtil &) { return *this; }
