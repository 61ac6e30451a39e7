/*
 * Starts outside programs by absolute path through posix_spawn and, for RunProgram, waits for them
 * within an optional time limit. StartChild builds a SpawnSetup whose attributes reset signal
 * handling and whose file actions redirect the child's descriptors, then spawns with this
 * process's environment. RunProgram waits through a process descriptor when one opens and
 * otherwise polls waitpid, killing the child on timeout and then reaping it, while StartProgram
 * leaves reaping to a detached thread. FindOutsideProgram turns a tool name into a path in the
 * program folder or /usr/bin.
 */
#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

#include "AsciiNoCase.h"
#include "Pidfd.h"
#include "vrdn/platform/process.h"
#include "vrdn/platform/program.h"

extern char **environ;

namespace vrdn::platform {

namespace detail {

bool PidfdWait(int pidfd, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, so a poll restarted after EINTR waits only for the time that is
    // left.
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        int wait = -1;
        if (timeoutMs >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            wait = left <= 0 ? 0 : static_cast<int>(left);
        }
        // A process descriptor turns readable when its process ends.
        pollfd p{pidfd, POLLIN, 0};
        int n = ::poll(&p, 1, wait);
        if (n > 0)
            return true;
        if (n == 0)
            return false;
        if (errno != EINTR)
            return false;
    }
}

} // namespace detail

namespace {

// The child creates the output file with this mode, before its umask applies.
constexpr mode_t kOutputMode = 0666;
// A child ended by signal 9 reports 128 + 9 = 137.
constexpr int kSignalBase = 128;
constexpr std::string_view kWindowsProgramSuffix = ".exe";

// Owns the spawn attributes and file actions for one start.
class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attr_);
        // The child starts with default signal handling and no blocked signals,
        // whatever this process has set up.
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attr_, &all);
        posix_spawnattr_setsigmask(&attr_, &none);
        posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attr_);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;

    // File actions run in order in the child: stdin comes from /dev/null, every descriptor above
    // stderr is closed, then the output file goes on stdout and is duplicated onto stderr; an
    // empty outputFile leaves stdout and stderr shared with this process.
    bool Redirect(const std::string &outputFile) {
        if (posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0)
            return false;
        // Descriptors other libraries opened without close-on-exec (ports,
        // sockets, files) must not live on in an outside tool.
        if (posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1) != 0)
            return false;
        if (outputFile.empty())
            return true;
        return posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, outputFile.c_str(),
                                                O_WRONLY | O_CREAT | O_TRUNC, kOutputMode) == 0 &&
               posix_spawn_file_actions_adddup2(&actions_, STDOUT_FILENO, STDERR_FILENO) == 0;
    }

    bool Spawn(const std::string &path, const std::vector<std::string> &argv, pid_t &pid) {
        // posix_spawn needs a null-ended array of char pointers, so the strings in argv must
        // outlive the call; argv[0] is passed as given rather than taken from path.
        std::vector<char *> args;
        args.reserve(argv.size() + 1);
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        return posix_spawn(&pid, path.c_str(), &actions_, &attr_, args.data(), environ) == 0;
    }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attr_;
};

bool StartChild(const std::string &path, const std::vector<std::string> &argv, const std::string &outputFile,
                pid_t &pid) {
    if (path.empty() || path.front() != '/')
        return false; // never a search through PATH or the current folder
    SpawnSetup setup;
    return setup.Redirect(outputFile) && setup.Spawn(path, argv, pid);
}

int StatusOf(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return kSignalBase + WTERMSIG(status);
    // Any status that is neither an exit nor a signal reports -1.
    return -1;
}

int Reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        // A wait interrupted by a signal is retried; any other failure reports -1.
        if (errno != EINTR)
            return -1;
    }
    return StatusOf(status);
}

// Polls for the child's end when no process descriptor is available.
bool WaitPolling(pid_t pid, std::chrono::milliseconds limit, int &status) {
    // Checks every 5 ms; a limit of zero still checks once before giving up, and status is set
    // only when the child was collected.
    constexpr auto kStep = std::chrono::milliseconds(5);
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int raw = 0;
        pid_t done = ::waitpid(pid, &raw, WNOHANG);
        if (done == pid) {
            status = StatusOf(raw);
            return true;
        }
        if (done < 0 && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(kStep);
    }
}

bool IsExecutableFile(const std::string &path) {
    struct stat st {};
    // Directories carry execute permission too, so the regular-file test keeps them out.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

RunResult RunProgram(const std::string &path, const std::vector<std::string> &argv,
                     std::chrono::milliseconds limit, const std::string &outputFile) {
    RunResult result;
    pid_t pid = 0;
    if (!StartChild(path, argv, outputFile, pid))
        return result;
    result.started = true;

    // A negative limit waits without end and leaves timedOut false.
    if (limit.count() < 0) {
        result.exitStatus = Reap(pid);
        return result;
    }
    int pidfd = detail::PidfdOpen(pid);
    bool ended;
    int status = -1;
    if (pidfd >= 0) {
        // poll takes an int, so larger limits clamp to INT_MAX milliseconds, about 24.8 days.
        long long ms = limit.count() > INT_MAX ? INT_MAX : limit.count();
        ended = detail::PidfdWait(pidfd, static_cast<int>(ms));
        if (!ended)
            detail::PidfdKill(pidfd);
        ::close(pidfd);
        // Reaping after the kill collects the child in either case, so a timed-out child normally
        // reports 137.
        status = Reap(pid);
    } else {
        ended = WaitPolling(pid, limit, status);
        if (!ended) {
            ::kill(pid, SIGKILL); // our own unreaped child: its pid cannot be reused yet
            status = Reap(pid);
        }
    }
    result.timedOut = !ended;
    result.exitStatus = status;
    return result;
}

bool StartProgram(const std::string &path, const std::vector<std::string> &argv) {
    pid_t pid = 0;
    if (!StartChild(path, argv, {}, pid))
        return false;
    // A detached thread waits for the child so it leaves no zombie; the caller gets no status.
    std::thread([pid] { Reap(pid); }).detach();
    return true;
}

std::string FindOutsideProgram(const std::string &name) {
    std::string file = name;
    // The system names its tools with the Windows suffix; ours have none.
    if (file.size() > kWindowsProgramSuffix.size() &&
        detail::EndsWithAsciiNoCase(file, kWindowsProgramSuffix))
        file.resize(file.size() - kWindowsProgramSuffix.size());
    // For "Tool.exe" this checks "<folder>/Tool" and then "/usr/bin/Tool"; a bare ".exe" keeps its
    // suffix, because the name must be longer than the suffix.
    if (file.empty() || file == "." || file == ".." || file.find('/') != std::string::npos)
        return {};
    std::string folder = ProgramFolder();
    if (!folder.empty() && IsExecutableFile(folder + "/" + file))
        return folder + "/" + file;
    if (IsExecutableFile("/usr/bin/" + file))
        return "/usr/bin/" + file;
    return {};
}

} // namespace vrdn::platform
