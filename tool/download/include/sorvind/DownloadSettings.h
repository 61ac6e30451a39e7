#pragma once
// The library-wide settings and flags of the download code. Each program
// that carries the code has its own copy; the one thread that calls the
// library reads and writes them between operations (the cancel flag also
// while one runs).

#include <cstdint>

#include "sorvind_port.h"

namespace sorvind {

struct DownloadSettings {
    uint32_t traceLevel = 1;
    // Set: the USB image download and flash read-back keep a per-run log file.
    int32_t logging = 0;
    TOOL_ExtProgressCb extProgress = nullptr;
    volatile uint8_t cancel = 0;
    // Set while a USB operation moves blocks: serial blocks go without sum.
    uint8_t usbTransfer = 0;
    // Set: serial image downloads reverse each 32-bit word of a block.
    int32_t byteSwap = 0;
    // Mode byte sent (and echoed) before a download when modeEnabled.
    uint8_t modeByte = 0;
    bool modeEnabled = false;
    // Once set, the port stays open between operations.
    bool pcCardMode = false;
};

DownloadSettings &Settings();

TOOL_ExtProgressCb TOOL_SetExtProgressCb(TOOL_ExtProgressCb callback);
// Prints what it sets and stores both.
void SetUpdaterLogging(int32_t logging, uint32_t level);
void RequestDownloadCancel();

} // namespace sorvind
