#pragma once
#include <cstdint>
#include <cstdio>

#include "AudioField.h"
#include "CompilerState.h"

namespace vrdn::sysparm {

// Writes the keyword text of one audio row. Printing the echo length also
// stores L / (B + 1) into word 888 of every record, as the phone expects.
void PrintAudioRow(CompilerState &state, const AudioField &field, uint16_t row, std::FILE *out);

} // namespace vrdn::sysparm
