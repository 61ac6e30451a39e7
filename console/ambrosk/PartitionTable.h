#pragma once
// The program's one copy of the phone's partition table and what goes with
// it: the loaded flag, where the table lives in flash, the flash geometry.
// One object per run, so every run (and every test) starts fresh.

#include <cstdint>

#include "PartitionRecord.h"
#include "sorvind_port.h"

namespace vrdn::ambrosk {

// The phone's flash device information, six words in this order.
struct FlashDeviceInfo {
    static constexpr uint32_t kSize = 24;
    uint32_t pageSize = 0;
    uint32_t pagesPerBlock = 0;
    uint32_t blockSize = 0;
    uint32_t blockCount = 0;
    uint32_t spareSize = 0;
    uint32_t blockShift = 0;
};

class PartitionTable {
public:
    static constexpr uint32_t kDefaultTableAddress = 0x07C00000;
    static constexpr uint64_t kDefaultMaxFlashAddress = 0x08000000;
    // The exchange buffer: the record, then zeros.
    static constexpr uint32_t kExchangeSize = 2048;

    static const char *const kDefaultCmdline;
    static const char *const kCmdlineHead;

    // Rebuilds the record from a kernel command line; the record and the
    // loaded flag change only when the whole text parses (1), else nothing
    // changes (0).
    int update_ptn_by_cmdline(const char *text);
    void flash_update_cmdline(const char *text);
    // The first entry whose name equals name exactly; null when none.
    PartitionEntry *flash_find_ptn(const char *name);
    // Copies the record from buffer (1552 bytes) and checks it.
    bool loadPartitionTable(const uint8_t *buffer);
    int receivePartitionTable(ComPortRecord *port, TOOL_ProgressCb progress);
    int unloadPartitionTable(ComPortRecord *port, TOOL_ProgressCb progress);
    int showPartitionTable() const;
    bool updateKernelCmdline(const char *text);
    int deletePartitionTable(ComPortRecord *port, TOOL_ProgressCb progress);
    int readFlashDeviceInfo(ComPortRecord *port);
    uint32_t alignToBlock(uint64_t address) const;

    bool Loaded() const { return loaded_; }
    void SetLoaded(bool loaded) { loaded_ = loaded; }
    uint32_t TableAddress() const { return tableAddress_; }
    void SetTableAddress(uint32_t address) { tableAddress_ = address; }
    uint64_t MaxFlashAddress() const { return maxFlashAddress_; }
    uint32_t BlockSize() const { return info_.blockSize; }
    const FlashDeviceInfo &Info() const { return info_; }
    PartitionRecord &Record() { return record_; }
    const PartitionRecord &Record() const { return record_; }

private:
    PartitionRecord record_;
    bool loaded_ = false;
    uint32_t tableAddress_ = kDefaultTableAddress;
    uint64_t maxFlashAddress_ = kDefaultMaxFlashAddress;
    FlashDeviceInfo info_;
};

} // namespace vrdn::ambrosk
