#pragma once
// The COM port layer: a caller-owned record opened with fixed line settings,
// its rate changed, closed, and bytes moved over it with inactivity limits
// counted in units (a write unit 10 minutes, a read unit 1 minute).

#include <cstdint>

#include "sorvind_port.h"

namespace sorvind {

constexpr uint8_t kDefaultWriteUnits = 20;
constexpr uint8_t kDefaultReadUnits = 10;
// One write call carries at most this much.
constexpr uint32_t kMaxWritePiece = 32768;

int TOOL_OpenComPort(ComPortRecord *record);
// Exclusive open retried every 100 ms, 5000 attempts.
int TOOL_OpenComPortRetry(ComPortRecord *record);
int TOOL_CloseComPort(ComPortRecord *record);
int TOOL_WriteComPortWithTimeout(ComPortRecord *record, const void *data, uint32_t count, uint8_t units);
int TOOL_ReadComPortWithTimeout(ComPortRecord *record, void *buffer, uint32_t count, uint8_t units);
// The code of the rate set before (0 when not one of the five), or 209.
int ChangeComPortBaudRate(ComPortRecord *record, uint8_t code);
int ComWriteOnce(ComPortRecord *record, const void *data, uint32_t count, uint32_t *written);
int ComReadOnce(ComPortRecord *record, void *buffer, uint32_t count, uint32_t *read);
// Whole-buffer loops over the one-shot calls with no inactivity limit (the
// write pauses 1 ms after each call; the two that take units ignore them):
// 0 once every byte moved, 210 for a failed call, 220 once the cancel flag
// is set. No operation of the library uses them.
int ComWriteAll(ComPortRecord *record, const void *data, uint32_t count);
int ComReadAll(ComPortRecord *record, void *buffer, uint32_t count);
int ComWriteAllUnits(ComPortRecord *record, const void *data, uint32_t count, uint8_t units);
int ComReadAllUnits(ComPortRecord *record, void *buffer, uint32_t count, uint8_t units);
int TOOL_OpenSerialPort(ComPortRecord *record);
void TOOL_CloseSerialPort(ComPortRecord *record);
int ProbeComPort(const char *portName);
// Purges both directions of an open record; false when closed or refused.
bool PurgeComPort(ComPortRecord *record);
bool IsComPortOpen(const ComPortRecord *record);

void SetComWriteTimeoutUnits(uint8_t units);
void SetComReadTimeoutUnits(uint8_t units);
uint8_t ComWriteTimeoutUnits();
uint8_t ComReadTimeoutUnits();

// Inactivity between two ticks of the 32-bit millisecond counter, across
// its wrap.
uint32_t TicksSince(uint32_t then, uint32_t now);

} // namespace sorvind
