#pragma once
// Outside programs: started by absolute path with an argument vector, never
// through a shell.

#include <chrono>
#include <string>
#include <vector>

#include "vrdn/platform/export.h"

namespace vrdn::platform {

struct RunResult {
    bool started = false;
    bool timedOut = false; // killed (SIGKILL) and reaped at the limit
    int exitStatus = -1;   // exit code, or 128 + signal when killed by one
};

// Runs path with argv (argv[0] included) and waits at most limit. stdin is
// /dev/null; stdout and stderr go to outputFile when not empty (truncated),
// else they are inherited.
VRDN_PLATFORM_API RunResult RunProgram(const std::string& path, const std::vector<std::string>& argv,
                                       std::chrono::milliseconds limit, const std::string& outputFile = {});
// Starts without waiting; the child is reaped in the background.
VRDN_PLATFORM_API bool StartProgram(const std::string& path, const std::vector<std::string>& argv);
// An outside tool by file name: the program folder, then /usr/bin; empty
// when in neither.
VRDN_PLATFORM_API std::string FindOutsideProgram(const std::string& name);
// Kills every other process of this user whose executable file name equals
// name, ignoring case; returns how many were ended.
VRDN_PLATFORM_API int EndOtherInstances(const std::string& name);
// Kills every other process of this user that runs this very executable file
// (the device and inode of /proc/self/exe) and was started under startName
// (its /proc/<pid>/comm, ignoring case). A program reached through several
// links tells them apart this way: the kernel names a process by the link it
// was started through, while its exe shows the link's target. Returns how
// many were ended.
VRDN_PLATFORM_API int EndOtherInstancesStartedAs(const std::string& startName);

} // namespace vrdn::platform
