#pragma once
// What a simulated flash loader received, kept for the test's assertions.

#include <cstdint>
#include <vector>

namespace vrdn::phonesim {

struct FlashLoaderTransfer {
    uint64_t address = 0;
    uint32_t size = 0;
    uint8_t flags = 0;
    bool sectorForm = false; // 0xBB id
    std::vector<uint32_t> sectors;
    uint64_t received = 0;
    bool finished = false; // FP_FinishedAck came
};

struct FlashLoaderErase {
    uint64_t first = 0;
    uint64_t last = 0;
    bool sectorForm = false;
    bool whole = false;
};

struct FlashLoaderUpload {
    uint64_t address = 0;
    uint32_t length = 0;
    bool sectorForm = false;
    bool finished = false;
};

// A Nucleus or WinMobile record as the phone stored it.
struct FlashLoaderRecord {
    uint8_t group = 0; // the start request's flags: 1 Nucleus, 0 WinMobile
    uint32_t address = 0;
    uint32_t length = 0;
    uint32_t properties = 0;
    std::vector<uint8_t> data;
};

enum class DeviceRecord { Imei, KeyBox, Ckdata, DevInfo };

} // namespace vrdn::phonesim
