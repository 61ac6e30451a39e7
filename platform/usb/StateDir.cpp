/*
 * Works out the per-user state folder from the environment, creates it with owner-only access and
 * names the mapping file in it. StateDirectory tries VRDN_STATE_DIR, then an absolute
 * XDG_STATE_HOME, then the home folder.
 */
#include "vrdn/platform/state_dir.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vrdn::platform {

namespace {

constexpr const char *kAppFolder = "/vrdn";
constexpr const char *kMappingFile = "/USBMapping";
constexpr mode_t kPrivate = 0700;

// $HOME when set and non-empty, else the password entry's home, else empty (the folder then
// becomes "/.local/state/vrdn").
std::string HomeFolder() {
    const char *home = std::getenv("HOME");
    if (home && *home) {
        return home;
    }
    const passwd *entry = getpwuid(getuid());
    return (entry && entry->pw_dir) ? entry->pw_dir : "";
}

} // namespace

std::string StateDirectory() {
    const char *state = std::getenv("VRDN_STATE_DIR");
    if (state && *state) {
        return state;
    }
    const char *xdg = std::getenv("XDG_STATE_HOME");
    // A relative or empty XDG_STATE_HOME is ignored.
    if (xdg && *xdg == '/') {
        return std::string(xdg) + kAppFolder;
    }
    return HomeFolder() + "/.local/state" + kAppFolder;
}

bool EnsureStateDirectory() {
    const std::string folder = StateDirectory();
    if (folder.empty()) {
        return false;
    }
    // Each missing level private to the user: the mapping file is read back.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        // For "/a/b" the loop makes "/a" then "/a/b"; an existing level fails with EEXIST and
        // keeps its mode, so only newly made levels get 0700.
        const std::string level = folder.substr(0, slash);
        if (mkdir(level.c_str(), kPrivate) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    struct stat st {};
    // EEXIST is also reported for a plain file, so the final stat confirms a directory is there.
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string UsbMappingFilePath() { return StateDirectory() + kMappingFile; }

} // namespace vrdn::platform
