#include "Preprocessor.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "vrdn/platform/file.h"

extern "C" {
#include <mcpp_lib.h>
}

namespace vrdn::sysparm {

namespace {
constexpr char kOutputName[] = "gen_sysparm.txt";

// A new file beside "gen_sysparm.txt", created with the mode an ordinary
// file gets (0666 less the umask), never an existing name.
int CreateTemporary(std::string &name) {
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = std::string(kOutputName) + "." + std::to_string(::getpid()) + "." + std::to_string(++serial);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// Writes the text beside "gen_sysparm.txt" and renames it over that name.
bool PutOutput(const char *text) {
    std::string name;
    const int fd = CreateTemporary(name);
    if (fd < 0) {
        return false;
    }
    const char *temp = name.c_str();
    const bool written = vrdn::platform::WriteAll(fd, text, std::strlen(text));
    const bool ok = ::close(fd) == 0 && written;
    // Removing the old name first (a link is removed, not followed) spares the
    // file system the flush it does when a rename replaces a file.
    ::unlink(kOutputName);
    if (!ok || std::rename(temp, kOutputName) != 0) {
        ::unlink(temp);
        return false;
    }
    return true;
}
} // namespace

PreprocessorRun RunPreprocessor(BuildEnvironment &environment) {
    std::fflush(stdout);
    // The preprocessor opens its own output option even with memory buffers,
    // following links: it gets /dev/null, and the text is written here.
    // Without an encoding option it takes one from the locale and warns on
    // every run about names it does not know (C.UTF-8, POSIX); "C" keeps
    // every byte as it stands, whatever the locale.
    std::array<char *, BuildEnvironment::kEntries + 2> argv{};
    char encoding[] = "-eC";
    argv[0] = environment.Vector()[0];
    argv[1] = encoding;
    std::memcpy(argv.data() + 2, environment.Vector() + 1, sizeof(char *) * BuildEnvironment::kEntries);
    char devNull[] = "-o/dev/null";
    argv[BuildEnvironment::kOutputSlot + 1] = devNull;

    mcpp_use_mem_buffers(1);
    PreprocessorRun run;
    run.result = mcpp_lib_main(static_cast<int>(BuildEnvironment::kEntries + 1), argv.data());
    const char *out = mcpp_get_mem_buffer(OUT);
    const char *err = mcpp_get_mem_buffer(ERR);
    run.written = PutOutput(out != nullptr ? out : "");
    if (err != nullptr) {
        run.messages = err;
        std::fputs(err, stderr);
        std::fflush(stderr);
    }
    return run;
}

} // namespace vrdn::sysparm
