#pragma once
// Printing what every program prints: result lines, banners, usage blocks.

#include <cstddef>

namespace vrdn::console {

// Prints text as "%s\n" and gives the exit code: 0 for result 0, else 1.
int FinishWithResult(int result, const char *text);
// "\nVeradyne <title> version 1.0.0.0"
void PrintBanner(const char *title);
// Prints each line as it stands, in order, then flushes.
void PrintLines(const char *const *lines, size_t count);
template <size_t N> void PrintLines(const char *const (&lines)[N]) { PrintLines(lines, N); }

} // namespace vrdn::console
