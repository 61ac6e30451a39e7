#pragma once
// Process descriptors: a signal sent through one reaches that process only,
// never a later process that got its pid.

#include <csignal>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace vrdn::platform::detail {

inline int PidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

inline int PidfdKill(int pidfd) {
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0));
}

// Waits until the process ends or timeoutMs passes (-1: no limit); true when it ended.
bool PidfdWait(int pidfd, int timeoutMs);

} // namespace vrdn::platform::detail
