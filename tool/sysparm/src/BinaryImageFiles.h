#pragma once
#include "CompilerState.h"

namespace vrdn::sysparm {

// Reads an image file of the given type (low 8 bits count) into the area:
// 0, 201 (no file) or 203 (short file; the part stays cleared and partly filled).
int ReadBinary(CompilerState &state, int type, const char *fileName);

// Stamps header words and checksums and writes the image of the given type:
// 0, 202 (cannot create) or 205 (other type, or the write did not complete).
int WriteBinary(CompilerState &state, int type, const char *fileName);

} // namespace vrdn::sysparm
