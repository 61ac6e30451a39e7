#pragma once
#include "AudioField.h"
#include "CompilerState.h"

namespace vrdn::sysparm {

// The get answer of one audio row, from the start of the exchange buffer:
// every mode's values in mode and text order (reversed sections and groups
// turned back). Rows without a get form answer 2.
int AnswerAudioRow(CompilerState &state, const AudioField &field);

} // namespace vrdn::sysparm
