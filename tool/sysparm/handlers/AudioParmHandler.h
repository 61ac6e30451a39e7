#pragma once
#include <cstdint>
#include <span>

#include "CompilerState.h"

namespace vrdn::sysparm {

// The one handler of the 233 audio keyword rows (ids 621..1175): parse and
// set store a line into the audio and codec mode records, print writes the
// keyword text back, get answers every mode's values.
int Process_AUDIO_PARM(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                       void *context);

// Repeat warnings on standard output (unless Sorvind_suppress_warnings is
// set): the mark of the mode, or of mode * 7 + group, is checked, then set.
void WarnRepeatedAudioMode(std::span<uint8_t> marks, int mode, uint16_t row);
void WarnRepeatedAudioGroup(std::span<uint8_t> marks, int mode, int group, uint16_t row);

} // namespace vrdn::sysparm
