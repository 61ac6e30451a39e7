#pragma once
#include <cstdint>

#include "CompilerState.h"

namespace vrdn::sysparm {

// What the phone is: its mobile-station type and RF chip, its two IMEIs,
// its Bluetooth device address and its manufacturer and model texts.
int Process_MSTYPE(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                   void *context);
int Process_RFIC(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count, void *context);
int Process_IMEI(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count, void *context);
int Process_BT_DEVICE_ADDR(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                           void *context);
int Process_PHONE_NAME(CompilerState &state, int keywordId, uint16_t row, char **tokens, int count,
                       void *context);

} // namespace vrdn::sysparm
