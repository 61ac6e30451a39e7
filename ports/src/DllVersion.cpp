/*
 * Reports the library's file version. It finds the loaded module that holds PortManager::GetPort,
 * reads that module's FileVersion string into a local 64-byte buffer, and copies it, truncated to
 * the caller's size, into the caller's buffer.
 */
#include <cstdio>

#include "LibraryState.h"
#include "brinmor/VersionInfo.h"
#include "halvex/PortManager.h"
#include "ostrel/ILogger.h"
#include "vrdn/platform/dynlib.h"

namespace {
constexpr unsigned kVersionSize = 64;
} // namespace

long PortManager::GetDllVersion(char *out, unsigned size) {
    if (!out) {
        halvex::detail::LogLine(halvex::detail::Library().logger, Severity::Error, "PortManager",
                                "%s null parameter.", "PortManager::GetDllVersion");
        return PortResult::Fail;
    }
    // Zeroed, so an empty string is copied out if GetVersion leaves it untouched.
    char version[kVersionSize] = {};
    VersionInfo::GetVersion(vrdn::platform::ModuleOf(reinterpret_cast<const void *>(&PortManager::GetPort)),
                            version, kVersionSize, "FileVersion");
    // At most size - 1 characters and the NUL.
    if (size > 0) {
        std::snprintf(out, size, "%s", version);
    }
    return PortResult::Ok;
}
