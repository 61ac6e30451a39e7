#pragma once
// What a simulated phone of the USB code set received, for the tests.

#include <cstdint>
#include <vector>

namespace vrdn::phonesim {

// A download: FP_StartReq or FP_StartReqEx (plain or one record group).
struct UsbCodeTransfer {
    uint8_t id = 0;
    uint8_t flags = 0;
    uint32_t param1 = 0; // address, or record count
    uint32_t param2 = 0; // length, or total size of the records
    std::vector<uint32_t> blocks;
    uint64_t received = 0;
    bool finished = false; // FP_FinishedAck (or FP_MoreRecords) came
};

struct UsbCodeRecord {
    uint8_t group = 0; // the start request's flags without the 4K-page bit
    uint32_t address = 0;
    uint32_t length = 0;
    uint32_t property = 0;
    std::vector<uint8_t> data;
};

struct UsbCodeErase {
    uint32_t start = 0;
    uint32_t end = 0;
    bool whole = false;
};

struct UsbCodeUpload {
    uint32_t address = 0;
    uint32_t size = 0;
    bool spare = false;
    std::vector<uint32_t> blocks;
    bool finished = false;
};

struct UsbCodeLoopback {
    uint32_t value = 0;
    uint32_t fileLength = 0;
    uint32_t size = 0;
    uint32_t count = 0;
    uint32_t roundsEchoed = 0;
};

} // namespace vrdn::phonesim
