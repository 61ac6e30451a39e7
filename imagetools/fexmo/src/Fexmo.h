#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace vrdn::fexmo {

// The program: reads the command line (without the program name), opens
// "Fexmo.log" in the current folder, runs one action and gives its result as
// the exit status.
int RunFexmo(const std::vector<std::wstring> &args, std::FILE *out, std::FILE *err);

} // namespace vrdn::fexmo
