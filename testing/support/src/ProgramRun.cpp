/*
 * Runs a program as a child process with given arguments, environment, working folder, stdin text,
 * file-size limit and time limit, and returns its exit status or signal, stdout, stderr, times and
 * peak memory. ExecImage prepares argv and envp before fork. In StartChild the child resets
 * signals, moves the three memory files onto descriptors 0 to 2, closes the rest and execs. The
 * parent waits with WaitForEnd, kills the whole process group at the limit, then reaps with wait4
 * and reads the memory files back. Output goes to memory files rather than pipes, so the child
 * never blocks on a full pipe while the parent only waits.
 */
#include "vrdn/testing/ProgramRun.h"

#include "MemoryFile.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace vrdn::testing {

namespace {

// Exit status for any failure between fork and exec, including a failed execve, so a caller sees
// 127 as for a missing program.
constexpr int kCannotStart = 127;

// Everything execve needs, built before fork: the child may only make
// async-signal-safe calls.
class ExecImage {
public:
    ExecImage(const std::filesystem::path &program, const std::vector<std::string> &args,
              const std::vector<std::pair<std::string, std::string>> &env)
        : path_(program.string()) {
        // argv[0] is the program path, followed by the caller's arguments.
        args_.push_back(path_);
        args_.insert(args_.end(), args.begin(), args.end());
        // Inherited entries are kept unless the caller overrides that name; the overrides are
        // appended after them.
        for (char **e = environ; e && *e; ++e) {
            std::string entry = *e;
            if (!Overridden(entry, env))
                env_.push_back(std::move(entry));
        }
        for (const auto &[name, value] : env)
            env_.push_back(name + "=" + value);
        // Pointers are taken only after args_ and env_ are complete, because growing those vectors
        // can move each string's characters.
        for (std::string &a : args_)
            argv_.push_back(a.data());
        argv_.push_back(nullptr);
        for (std::string &e : env_)
            envp_.push_back(e.data());
        envp_.push_back(nullptr);
    }

    [[noreturn]] void Exec() const {
        execve(path_.c_str(), argv_.data(), envp_.data());
        // _exit rather than exit, so the forked copy runs no atexit handlers and flushes none of
        // the parent's stdio buffers.
        _exit(kCannotStart);
    }

private:
    static bool Overridden(const std::string &entry,
                           const std::vector<std::pair<std::string, std::string>> &env) {
        for (const auto &pair : env) {
            const std::string &name = pair.first;
            // Matches only the whole name before '=': with name A, entry A=1 matches but AB=1 does
            // not.
            if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
                entry[name.size()] == '=')
                return true;
        }
        return false;
    }

    std::string path_;
    std::vector<std::string> args_;
    std::vector<std::string> env_;
    std::vector<char *> argv_;
    std::vector<char *> envp_;
};

[[noreturn]] void StartChild(const ExecImage &image, const RunOptions &options, int in, int out, int err) {
    // A process group of its own lets the parent end the child and everything it starts with one
    // kill of -pid.
    setpgid(0, 0);
    // A blocked mask and ignored dispositions survive fork and exec, so both are reset to give the
    // program a plain start.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s = 1; s < NSIG; ++s)
        signal(s, SIG_DFL);
    // dup2 gives descriptors 0 to 2 without FD_CLOEXEC, so they survive exec while the
    // close-on-exec memfds themselves do not.
    if (dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0)
        _exit(kCannotStart);
    if (!options.folder.empty() && chdir(options.folder.c_str()) != 0)
        _exit(kCannotStart);
    if (options.fileSizeLimit != 0) {
        // An ignored SIGXFSZ stays ignored across exec: the write fails instead.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Closes every descriptor from 3 upward that the child inherited.
    syscall(SYS_close_range, STDERR_FILENO + 1, ~0u, 0);
    image.Exec();
}

// Waits for the child's end at most limit; false at the limit.
bool WaitForEnd(pid_t pid, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + limit;
    // A pidfd becomes readable when the process ends, so poll waits for the end or the remaining
    // time; after EINTR the remaining time is worked out again.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            const int n = poll(&p, 1, left.count() < 0 ? 0 : static_cast<int>(left.count()));
            if (n < 0 && errno == EINTR)
                continue;
            close(pidfd);
            return n > 0;
        }
        // No process descriptors here: look now and then.
        siginfo_t info{};
        // WNOWAIT leaves the ended child unreaped, so the later wait4 still gets its status and
        // resource use.
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == pid)
            return true;
        if (left.count() <= 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

double Seconds(const timeval &t) {
    // For example 2 s and 500000 µs give 2.5.
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

} // namespace

ProgramResult RunProgram(const std::filesystem::path &program, const std::vector<std::string> &args,
                         const RunOptions &options) {
    const ExecImage image(program, args, options.env);
    const MemoryFile in("stdin"), out("stdout"), err("stderr");
    in.Fill(options.input);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error(std::string("fork failed: ") + std::strerror(errno));
    if (pid == 0)
        StartChild(image, options, in.Fd(), out.Fd(), err.Fd());
    setpgid(pid, pid); // also here, so the group exists before any kill below

    ProgramResult result;
    if (!WaitForEnd(pid, options.limit)) {
        result.timedOut = true;
        // The negative pid reaches the whole group, including any grandchildren; the second kill
        // reaches the child itself.
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
    }
    int wstatus = 0;
    rusage usage{};
    while (wait4(pid, &wstatus, 0, &usage) < 0) {
        if (errno != EINTR)
            throw std::runtime_error(std::string("wait4 failed: ") + std::strerror(errno));
    }
    // Wall time from just before fork until the child is reaped, so a killed run includes the time
    // it took to die.
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    result.peakRssKiB = usage.ru_maxrss;
    // At most one of these matches; the other field keeps its default, which the tests expect to
    // be -1 for status and 0 for signal.
    if (WIFEXITED(wstatus))
        result.status = WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus))
        result.signal = WTERMSIG(wstatus);
    result.out = out.Text();
    result.err = err.Text();
    return result;
}

} // namespace vrdn::testing
