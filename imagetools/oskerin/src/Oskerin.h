#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace vrdn::oskerin {

// The program: input file, output file, mode word and an optional fourth
// argument (argv[0] not included). Gives the exit status.
int RunOskerin(const std::vector<std::string> &args, std::FILE *out);

} // namespace vrdn::oskerin
