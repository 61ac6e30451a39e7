#include "BackgroundProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char **environ;

namespace vrdn::console::testing {

namespace {
constexpr auto kPoll = std::chrono::milliseconds(10);
} // namespace

BackgroundProgram::BackgroundProgram(const std::filesystem::path &program,
                                     const std::vector<std::string> &args,
                                     const std::vector<std::pair<std::string, std::string>> &env,
                                     const std::filesystem::path &folder) {
    std::vector<std::string> argStrings{program.string()};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<std::string> envStrings;
    for (char **entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string text = *entry;
        bool replaced = false;
        for (const auto &[name, value] : env) {
            replaced = replaced || text.rfind(name + "=", 0) == 0;
        }
        if (!replaced) {
            envStrings.push_back(text);
        }
    }
    for (const auto &[name, value] : env) {
        envStrings.push_back(name + "=" + value);
    }
    std::vector<char *> argv;
    for (std::string &text : argStrings) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (std::string &text : envStrings) {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const std::string out = (files_.Path() / "out").string();
    const std::string err = (files_.Path() / "err").string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own, with the default handling of every signal and none
    // blocked, as a shell starts it.
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) == 0) {
        pid_ = pid;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
}

BackgroundProgram::~BackgroundProgram() {
    if (pid_ > 0 && !ended_) {
        kill(-pid_, SIGKILL);
        Reap(true);
    }
}

bool BackgroundProgram::WaitForOutput(const std::string &text, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (Out().find(text) != std::string::npos) {
            return true;
        }
        if (ended_ || Reap(false) || std::chrono::steady_clock::now() >= end) {
            return Out().find(text) != std::string::npos;
        }
        std::this_thread::sleep_for(kPoll);
    }
}

void BackgroundProgram::Signal(int signal) const {
    if (pid_ > 0 && !ended_) {
        kill(pid_, signal);
    }
}

bool BackgroundProgram::Wait(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!ended_ && !Reap(false)) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(kPoll);
    }
    return ended_;
}

bool BackgroundProgram::Reap(bool block) {
    if (pid_ <= 0 || ended_) {
        return ended_;
    }
    int raw = 0;
    const pid_t got = waitpid(pid_, &raw, block ? 0 : WNOHANG);
    if (got != pid_) {
        return false;
    }
    ended_ = true;
    if (WIFEXITED(raw)) {
        status_ = WEXITSTATUS(raw);
    } else if (WIFSIGNALED(raw)) {
        signal_ = WTERMSIG(raw);
    }
    return true;
}

std::string BackgroundProgram::Out() const { return vrdn::testing::TempDir::ReadFile(files_.Path() / "out"); }

std::string BackgroundProgram::Err() const { return vrdn::testing::TempDir::ReadFile(files_.Path() / "err"); }

} // namespace vrdn::console::testing
