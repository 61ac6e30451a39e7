#include "Preprocessor.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>

#include "vrdn/platform/file.h"

extern "C" {
#include <mcpp_lib.h>
}

namespace vrdn::sysparm {

namespace {
constexpr char kOutputName[] = "gen_sysparm.txt";

// Writes the text beside "gen_sysparm.txt" and renames it over that name.
bool PutOutput(const char *text) {
    char temp[] = "gen_sysparm.txt.XXXXXX";
    const int fd = ::mkstemp(temp);
    if (fd < 0) {
        return false;
    }
    const bool ok = vrdn::platform::WriteAll(fd, text, std::strlen(text)) && ::close(fd) == 0;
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
    std::array<char *, BuildEnvironment::kEntries + 1> argv{};
    std::memcpy(argv.data(), environment.Vector(), sizeof(char *) * argv.size());
    char devNull[] = "-o/dev/null";
    argv[BuildEnvironment::kOutputSlot] = devNull;

    mcpp_use_mem_buffers(1);
    PreprocessorRun run;
    run.result = mcpp_lib_main(static_cast<int>(BuildEnvironment::kEntries), argv.data());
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
