/*
 * Starts a program with fork and execv, sends its stdout and stderr into two anonymous memory
 * files and reads them back once it has exited. Files rather than pipes mean a program with much
 * output never blocks on a full pipe while the parent is still waiting for it.
 */
#include "imagetools/testing/ProgramRun.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vrdn::imagetools::testing {

namespace {

std::string ReadAllFrom(int fd) {
    std::string text;
    // The child's writes moved the shared file offset to the end, so reading starts over from the
    // beginning.
    lseek(fd, 0, SEEK_SET);
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof(buffer));
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

} // namespace

ProgramResult RunProgram(const std::filesystem::path &program, const std::vector<std::string> &args,
                         const std::filesystem::path &folder, const RunOptions &options) {
    // MFD_CLOEXEC closes these descriptors at exec; the child keeps only its dup2 copies on 1 and
    // 2, which do not carry the flag.
    const int outFd = memfd_create("stdout", MFD_CLOEXEC);
    const int errFd = memfd_create("stderr", MFD_CLOEXEC);
    if (outFd < 0 || errFd < 0) {
        throw std::runtime_error("memfd_create failed");
    }
    std::vector<std::string> argvText{program.string()};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &text : argvText) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        // Any failed setup step, and a failed execv below, ends the child with status 127.
        if (in < 0 || dup2(in, 0) < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0 ||
            chdir(folder.c_str()) != 0) {
            _exit(127);
        }
        for (const auto &[name, value] : options.env) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        if (options.fileSizeLimit != 0) {
            // An ignored SIGXFSZ stays ignored across exec: the write fails instead.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int wstatus = 0;
    // waitpid is retried only when a signal interrupted it.
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    ProgramResult result;
    // A program ended by a signal reports -1, never a value from 0 to 255.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.out = ReadAllFrom(outFd);
    result.err = ReadAllFrom(errFd);
    close(outFd);
    close(errFd);
    return result;
}

} // namespace vrdn::imagetools::testing
