#pragma once
#include <cstdint>

#include "AudioField.h"
#include "CompilerState.h"

namespace vrdn::sysparm {

// Stores one parse or set line of an audio keyword. Values keep the silent
// rules of the audio records; an index outside the records gives 6 and too
// few tokens 5, each with nothing stored.
int ParseAudioLine(CompilerState &state, const AudioField &field, uint16_t row, char **tokens, int count,
                   int *position);

} // namespace vrdn::sysparm
