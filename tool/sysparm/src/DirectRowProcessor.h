#pragma once
#include <cstdint>
#include <cstdio>

#include "CompilerState.h"

namespace vrdn::sysparm {

// Parse of a row that stores straight into its image (formats 1-4, 7-11):
// converts and range-checks the value tokens and stores them; sets the
// problem position as it goes. Returns a TOKENSTATUS.
int ProcessDirectRow(CompilerState &state, uint16_t row, char **values, int *position);

// Print-back of such a row into the output text (format 11 has no print form).
int PrintDirectRow(CompilerState &state, uint16_t row, std::FILE *out);

} // namespace vrdn::sysparm
