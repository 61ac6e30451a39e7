#pragma once
// The WinUSB device a mapping number stands for; the registry fills the
// number and path, Open the pipe ids.

#include <cstdint>

struct WinusbDeviceRecord {
    static constexpr int kPathSize = 256;
    int mappingNumber = 0;
    char devicePath[kPathSize] = {};
    uint8_t bulkInPipe = 0;
    uint8_t bulkOutPipe = 0;
};
