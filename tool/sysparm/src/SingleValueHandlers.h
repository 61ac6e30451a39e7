#pragma once
#include <cstdint>

#include "CompilerState.h"

namespace vrdn::sysparm {

// Handlers of the one-byte and one-word keywords of the independent image:
// mobile operation mode and preferred service (by name), the LDO output
// voltages, the PMU registers and USB charge current, the SD slot number and
// the SIM profile list. Each follows the keyword handler convention.
int Process_MS_OPMODE(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                      void *context);
int Process_MS_PREF_SERVICE(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                            void *context);
int Process_LDO_VALUE(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                      void *context);
int Process_PMU_USB_RC_CURRENT(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                               void *context);
int Process_PMU_REG(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                    void *context);
int Process_FFS_SD_SLOT_NUM(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                            void *context);
int Process_SIM_PROFILE(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                        void *context);

} // namespace vrdn::sysparm
