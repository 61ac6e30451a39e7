#pragma once
// Operations of the table module that the program's own flows do not use:
// checks and traces of the record, buffer copies and page arithmetic.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "PartitionRecord.h"

namespace vrdn::ambrosk {

class TableLeftovers {
public:
    static constexpr uint32_t kPageSize = 512;

    // Checks record as a load does and traces it on success.
    static bool flash_init_ptn_table(const PartitionRecord &record);
    static void dumpprint(const PartitionRecord &record);
    static void flash_dump_ptn(const PartitionRecord &record);
    // The 1552 record bytes into a buffer of at least that size.
    static bool flash_get_mtable_in_buffer(const PartitionRecord &record, uint8_t *buffer, size_t size);
    // True when the read stays within the entry; reads nothing.
    static bool flash_read(const PartitionEntry &entry, uint32_t offset, const void *buffer, uint32_t length);
    // The bytes a write of whole pages takes: pages of 2048 for type 2, of
    // 2048 + 64 for types 3 and 4; writes nothing.
    static uint32_t flash_write(const PartitionEntry &entry, uint32_t extra, const void *data, uint32_t type,
                                uint32_t bytes);
    static void write_mt();
    // The new count, or 0 when all 16 entries are taken.
    static uint32_t AddEntry(PartitionRecord &record, const PartitionEntry &entry);
    static const PartitionEntry *EntryAt(const PartitionRecord &record, uint32_t index);
    static uint32_t EntryCount(const PartitionRecord &record) { return record.countCopy; }
    static uint32_t PageSize() { return kPageSize; }
    // The length of an open file, its position put back to the start; 0
    // (and the file closed) when seeking fails.
    static uint64_t FileLength(std::FILE *&file);
    static bool Ready() { return true; }
};

} // namespace vrdn::ambrosk
