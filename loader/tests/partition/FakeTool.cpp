// Stands in for the outside image tools in tests; it acts by the name it is
// copied under:
//   boot_unpack IMAGE     writes IMAGE_kernel and IMAGE_ramdisk
//   simg2img IN OUT       writes its pid to IN.pid and waits forever
#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

constexpr int kUsage = 64;

bool WriteText(const std::string &path, const std::string &text) {
    std::FILE *file = std::fopen(path.c_str(), "w");
    if (!file) {
        return false;
    }
    const bool ok = std::fputs(text.c_str(), file) >= 0;
    return std::fclose(file) == 0 && ok;
}

std::string BaseName(const char *path) {
    const std::string text = path;
    const size_t slash = text.rfind('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        return kUsage;
    }
    const std::string name = BaseName(argv[0]);
    const std::string image = argv[1];
    if (name == "boot_unpack") {
        return WriteText(image + "_kernel", "kernel of " + image) &&
                       WriteText(image + "_ramdisk", "ramdisk of " + image)
                   ? 0
                   : 1;
    }
    if (name == "simg2img") {
        if (!WriteText(image + ".pid", std::to_string(::getpid()))) {
            return 1;
        }
        for (;;) {
            ::pause();
        }
    }
    return kUsage;
}
