/*
 * Static helpers on a PartitionRecord passed in: checking and tracing it, copying its bytes into a
 * buffer, checking a read range, rounding a write to whole pages, appending an entry, and
 * measuring a file. The read and write helpers touch neither the device nor the flash; they only
 * compute. Every walk over the entries goes through WalkCount, so a countCopy above 16 never reads
 * past the array.
 */
#include "TableLeftovers.h"

#include <cstring>
#include <string>

#include "sorvind/UpdaterTrace.h"

namespace vrdn::ambrosk {

namespace {
constexpr uint32_t kErrors = 0;
constexpr uint32_t kDetails = 4;
// Page sizes used by flash_write: data pages alone, and data pages with their 64 spare bytes.
constexpr uint32_t kDataPage = 2048;
constexpr uint32_t kSparePage = 2048 + 64;

// The name as a std::string of its bounded length, so a 16-character name without a NUL can be
// printed with %s.
std::string NameOf(const PartitionEntry &entry) {
    return std::string(entry.name, PartitionRecord::NameLength(entry));
}

uint32_t WalkCount(const PartitionRecord &record) {
    // The walk length: countCopy, but at most 16.
    return record.countCopy < PartitionRecord::kEntries ? record.countCopy : PartitionRecord::kEntries;
}
} // namespace

bool TableLeftovers::flash_init_ptn_table(const PartitionRecord &record) {
    if (!record.SignatureValid()) {
        sorvind::UpdaterTrace(kErrors, "flash_init_ptn_table: Error, Invalid partition table signaure\r\n");
        return false;
    }
    if (!record.CountsValid()) {
        sorvind::UpdaterTrace(kErrors, "flash_init_ptn_table: Error, Invalid partition table\r\n");
        return false;
    }
    dumpprint(record);
    return true;
}

void TableLeftovers::dumpprint(const PartitionRecord &record) {
    const std::string cmdline(record.cmdline, record.CmdlineLength());
    sorvind::UpdaterTrace(kDetails, "+dumpprint entry count= %d %s, &mt=0x%x\r\n", record.countCopy, "",
                          static_cast<unsigned>(reinterpret_cast<uintptr_t>(&record)));
    for (uint32_t i = 0; i < WalkCount(record); ++i) {
        const PartitionEntry &entry = record.entries[i];
        sorvind::UpdaterTrace(kDetails,
                              "\nEntry #%d\nname: %s\nstart addr: 0x%x\nLength: 0x%x\nFlag: 0x%x\r\n", i,
                              NameOf(entry).c_str(), entry.start, entry.length, entry.attributes);
    }
    sorvind::UpdaterTrace(kDetails, "command line len=%d\ncmdline=%s\r\n", record.cmdlineLength,
                          cmdline.c_str());
    sorvind::UpdaterTrace(kDetails, "-dumpprint\r\n");
}

void TableLeftovers::flash_dump_ptn(const PartitionRecord &record) {
    sorvind::UpdaterTrace(kDetails, "+flash_dump_ptn\r\n");
    for (uint32_t i = 0; i < WalkCount(record); ++i) {
        const PartitionEntry &entry = record.entries[i];
        sorvind::UpdaterTrace(kDetails, "ptn %d name='%s' start=%x len=%x\r\n", i, NameOf(entry).c_str(),
                              entry.start, entry.length);
    }
    sorvind::UpdaterTrace(kDetails, "-flash_dump_ptn\r\n");
}

bool TableLeftovers::flash_get_mtable_in_buffer(const PartitionRecord &record, uint8_t *buffer, size_t size) {
    // The buffer must take the full 1552 bytes; on failure nothing is written.
    if (buffer == nullptr || size < PartitionRecord::kSize) {
        sorvind::UpdaterTrace(kErrors, "\r\nflash_get_mtable_in_buffer: Error, Invalid input parameter.");
        return false;
    }
    record.Encode(buffer);
    return true;
}

bool TableLeftovers::flash_read(const PartitionEntry &entry, uint32_t offset, const void *buffer,
                                uint32_t length) {
    if (buffer == nullptr) {
        sorvind::UpdaterTrace(kErrors, "Error, pBuffer is NULL.\n");
        return false;
    }
    // The end is summed in 64 bits, so offset 0xFFFFFFF0 plus length 0x20 gives 0x100000010 rather
    // than wrapping to 0x10. A read ending exactly at the entry's length is allowed.
    const uint64_t end = uint64_t{offset} + length;
    if (end > entry.length) {
        sorvind::UpdaterTrace(kErrors,
                              "Error, Read beyond the partition. (read end at 0x%x > partiotn end at 0x%x)\n",
                              static_cast<uint32_t>(end), entry.length);
        return false;
    }
    return true;
}

uint32_t TableLeftovers::flash_write(const PartitionEntry &, uint32_t, const void *, uint32_t type,
                                     uint32_t bytes) {
    // Types other than 2, 3 and 4 give 0. Example: 3000 bytes of type 2 take two 2048-byte pages,
    // 4096; of type 3, two 2112-byte pages, 4224.
    const uint32_t page = type == 2 ? kDataPage : (type == 3 || type == 4 ? kSparePage : 0);
    if (page == 0) {
        return 0;
    }
    return (bytes + page - 1) / page * page;
}

void TableLeftovers::write_mt() {
    sorvind::UpdaterTrace(kDetails, "+write_mt\r\n");
    sorvind::UpdaterTrace(kDetails, "-write_mt\r\n");
}

uint32_t TableLeftovers::AddEntry(PartitionRecord &record, const PartitionEntry &entry) {
    // Full at 16 entries: nothing changes and 0 is returned.
    if (record.countCopy >= PartitionRecord::kEntries) {
        return 0;
    }
    record.entries[record.countCopy] = entry;
    // Keeps count and countCopy equal, as CountsValid requires.
    record.count = ++record.countCopy;
    return record.countCopy;
}

const PartitionEntry *TableLeftovers::EntryAt(const PartitionRecord &record, uint32_t index) {
    // Null for an index at or past the capped count.
    return index < WalkCount(record) ? &record.entries[index] : nullptr;
}

// On failure the file is closed and the caller's pointer set to null, so the caller must not close
// it again. ftell returns a long, so the length is limited to what a long holds.
uint64_t TableLeftovers::FileLength(std::FILE *&file) {
    if (std::fseek(file, 0, SEEK_END) != 0) {
        std::fclose(file);
        file = nullptr;
        return 0;
    }
    const long length = std::ftell(file);
    // A negative ftell result means failure.
    if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        file = nullptr;
        return 0;
    }
    return static_cast<uint64_t>(length);
}

} // namespace vrdn::ambrosk
