#pragma once
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

namespace vrdn::dunmarl {

enum class DumpMode {
    Single,      // one image, gaps filled with zeros (default)
    Multi,       // "-m": root regions in the main image, one file per other region
    MultiPadded, // "-p": as "-m", each region filled up to the next one
};

struct DunmarlOptions {
    std::string aifPath;
    DumpMode mode = DumpMode::Single;
    bool downloadHeader = false; // "-s"
};

// Reads the command line (argv[0] included). When it is not usable the usage
// text goes to `err` and the exit status is given instead.
std::variant<DunmarlOptions, int> ParseDunmarlArgs(const std::vector<std::string> &argv, std::FILE *err);

} // namespace vrdn::dunmarl
