#pragma once
#include "RunState.h"

#include <cstdint>
#include <cstdio>

namespace vrdn::fexmo {

// Logs the summary, then writes the 15-byte "B100FF\n" header with the two
// record counts at the output's current position. False when the write fails.
bool WriteBinHeader(RunState &run, std::uint32_t nucleusRecords, std::uint32_t winMobileRecords,
                    std::FILE *output);

} // namespace vrdn::fexmo
