#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace vrdn::pavrost {

// The program: delivery file, first output, second output (argv[0] not
// included). Gives the exit status: 0, 1 usage, 2 input, 3 output, 4 input
// ended before a part did.
int RunPavrost(const std::vector<std::string> &args, std::FILE *out);

} // namespace vrdn::pavrost
