// A small program that the process and library tests start, copy and end.
//   exit N         exits with status N
//   sleep MS       sleeps, then exits 0
//   print OUT ERR  writes OUT to stdout and ERR to stderr
//   stdin          exits 0 when stdin is at end of file, 1 when it held data, 2 on error
//   cat            copies stdin to stdout
//   env NAME       prints the variable's value, or "unset"
//   pwd            prints the working folder
//   raise N        ends itself with signal N
//   fds            exits 0 when only descriptors 0, 1 and 2 are open, else 1
//   end NAME       ends the other instances named NAME, prints the count
//   dynlib NAME    opens our library NAME and prints where it came from, or "absent"
//   ini-path       prints the program's own ini path
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "vrdn/platform/clock.h"
#include "vrdn/platform/dynlib.h"
#include "vrdn/platform/process.h"
#include "vrdn/platform/program.h"

namespace {

constexpr int kUsage = 64;

int OnlyStandardDescriptors() {
    DIR *dir = opendir("/proc/self/fd");
    if (!dir)
        return 2;
    int result = 0;
    while (dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        int fd = std::atoi(entry->d_name);
        if (fd > 2 && fd != dirfd(dir)) {
            std::fprintf(stderr, "open descriptor %d\n", fd);
            result = 1;
        }
    }
    closedir(dir);
    return result;
}

int ReadsEndOfFile() {
    char byte;
    ssize_t n = read(STDIN_FILENO, &byte, 1);
    return n == 0 ? 0 : (n > 0 ? 1 : 2);
}

int CopyStdin() {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        if (std::fwrite(buffer, 1, n, stdout) != n)
            return 2;
    }
    return std::ferror(stdin) ? 2 : 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2)
        return kUsage;
    std::string command = argv[1];
    const char *arg = argc > 2 ? argv[2] : "";
    if (command == "exit")
        return std::atoi(arg);
    if (command == "sleep") {
        vrdn::platform::SleepMs(static_cast<uint32_t>(std::atol(arg)));
        return 0;
    }
    if (command == "print" && argc > 3) {
        std::fputs(argv[2], stdout);
        std::fflush(stdout);
        std::fputs(argv[3], stderr);
        return 0;
    }
    if (command == "stdin")
        return ReadsEndOfFile();
    if (command == "cat")
        return CopyStdin();
    if (command == "env") {
        const char *value = std::getenv(arg);
        std::printf("%s\n", value ? value : "unset");
        return 0;
    }
    if (command == "pwd") {
        std::printf("%s\n", std::filesystem::current_path().c_str());
        return 0;
    }
    if (command == "raise") {
        std::raise(std::atoi(arg));
        return kUsage;
    }
    if (command == "fds")
        return OnlyStandardDescriptors();
    if (command == "end") {
        std::printf("%d\n", vrdn::platform::EndOtherInstances(arg));
        return 0;
    }
    if (command == "dynlib") {
        auto library = vrdn::platform::DynamicLibrary::OpenOwn(arg);
        std::printf("%s\n", library ? library->Path().c_str() : "absent");
        return 0;
    }
    if (command == "ini-path") {
        std::printf("%s\n", vrdn::platform::ProgramIniPath().c_str());
        return 0;
    }
    return kUsage;
}
