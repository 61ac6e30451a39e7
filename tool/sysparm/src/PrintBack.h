#pragma once
#include <cstdint>
#include <cstdio>

#include "CompilerState.h"

namespace vrdn::sysparm {

// Reads an image file of print type 5 (independent), 6 (dependent), 7 or 8
// (the whole area) and appends its keyword text to a text file.
int ParseSystemBinary(CompilerState &state, int type, const char *imageFile, const char *textFile);

// Prints every row in table order; 0, or 1 after a row failed.
int PrepareLines(CompilerState &state, std::FILE *out);

// Prints one row (skipping rows of the other image and obsolete rows).
int PrintKeywordValue(CompilerState &state, uint16_t row, std::FILE *out);

} // namespace vrdn::sysparm
