/*
 * Turns the argument vector into dump options or an exit status. The AIF path must be the first
 * argument, and each later one must be -m, -p or -s. In any other case the usage text, headed by
 * the program's base name, goes to the error stream and a nonzero status comes back instead of
 * options.
 */
#include "DunmarlOptions.h"

#include <cstdio>

namespace vrdn::dunmarl {

namespace {
// Status when no AIF path is given.
constexpr int kNoArgument = 1;
// Status for any later argument that is not a known option, a second path included.
constexpr int kBadOption = 2;

// The program's own name: no folder, no extension.
std::string ProgramName(const std::string &path) {
    // With no slash, find_last_of gives npos and npos + 1 wraps to 0, so the whole path is kept.
    std::string name = path.substr(path.find_last_of('/') + 1);
    // Only the last dot is cut, so "dunmarl.exe" becomes "dunmarl"; a dot in a folder name is
    // already gone with the folder.
    if (const std::size_t dot = name.find_last_of('.'); dot != std::string::npos) {
        name.resize(dot);
    }
    return name;
}

void PrintUsage(std::FILE *err, const std::string &program) {
    std::fprintf(err, "Usage: %s AIF_File [-m | -p] [-s] \n", program.c_str());
    std::fputs("       '-m' is optional, which is used to dump multiple image files without\n"
               "            patching 0's\n",
               err);
    std::fputs("       '-p' is optional, which is used to dump multiple image files with 0's\n"
               "            patched to the beginning of the following region\n",
               err);
    std::fputs("       '-s' is optional, which is used to prepare images for downloading with\n"
               "            chipsets support neutral format images\n",
               err);
    std::fputs("       A single image is created by default\n", err);
}
} // namespace

std::variant<DunmarlOptions, int> ParseDunmarlArgs(const std::vector<std::string> &argv, std::FILE *err) {
    // An empty argv still gets the usage text, with an empty program name.
    const std::string program = ProgramName(argv.empty() ? std::string() : argv[0]);
    if (argv.size() < 2) {
        PrintUsage(err, program);
        return kNoArgument;
    }
    DunmarlOptions options;
    options.aifPath = argv[1];
    // Options are read from the third argument on and later ones win, so "-p -m" gives Multi.
    for (std::size_t i = 2; i < argv.size(); ++i) {
        const std::string &arg = argv[i];
        if (arg == "-m") {
            options.mode = DumpMode::Multi;
        } else if (arg == "-p") {
            options.mode = DumpMode::MultiPadded;
        } else if (arg == "-s") {
            // Each -s flips the flag, so giving it twice turns the download header off again.
            options.downloadHeader = !options.downloadHeader;
        } else {
            PrintUsage(err, program);
            return kBadOption;
        }
    }
    return options;
}

} // namespace vrdn::dunmarl
