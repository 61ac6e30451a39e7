/*
 * Parses the command line and returns its status when it is not usable. Otherwise it runs the dump
 * on stdout and stderr and returns the dump's result.
 */
#include "AifDumper.h"
#include "DunmarlOptions.h"

#include <cstdio>
#include <variant>

int main(int argc, char **argv) {
    const std::vector<std::string> args(argv, argv + argc);
    auto parsed = vrdn::dunmarl::ParseDunmarlArgs(args, stderr);
    if (const int *status = std::get_if<int>(&parsed)) {
        return *status;
    }
    return vrdn::dunmarl::AifDumper(std::get<vrdn::dunmarl::DunmarlOptions>(std::move(parsed)), stdout,
                                    stderr)
        .Run();
}
