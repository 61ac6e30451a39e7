/*
 * Finds this program's executable through the /proc/self/exe link and derives its folder and its
 * ini path from that path. Each returns an empty string when the path cannot be read. The ini path
 * can be forced through a non-empty VRDN_PROGRAM_INI.
 */
#include <cstdlib>
#include <unistd.h>

#include "vrdn/platform/program.h"

namespace vrdn::platform {

namespace {
// The path buffer of the system's ini rule: a path that fills it fails.
constexpr size_t kPathBuffer = 1024;
} // namespace

std::string ProgramPath() {
    char buffer[kPathBuffer];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // A result that fills the whole buffer may have been cut short, so it is rejected like a
    // failed read.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer)
        return {};
    return std::string(buffer, static_cast<size_t>(n));
}

std::string ProgramFolder() {
    std::string path = ProgramPath();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string ProgramIniPath() {
    if (const char *forced = std::getenv("VRDN_PROGRAM_INI"); forced && *forced)
        return forced;
    std::string path = ProgramPath();
    if (path.empty())
        return {};
    // The dot only counts when it falls inside the file name. "/a.b/tool" has its dot at 2 and the
    // name starts at 5, so it gives "/a.b/tool.ini". "/x/.tool" has its dot right at the name's
    // start and gives "/x/.tool.ini".
    size_t nameStart = path.rfind('/') + 1;
    size_t dot = path.rfind('.');
    if (dot != std::string::npos && dot > nameStart)
        return path.substr(0, dot + 1) + "ini";
    return path + ".ini";
}

} // namespace vrdn::platform
