/*
 * Holds the partition record and works on it. It loads the record from a device buffer or a kernel
 * command line, finds entries by name, edits and prints the command line, and writes or erases the
 * table in flash at tableAddress_. The loaded_ flag gates most actions: it is set only when a
 * record passes its checks or a command line parses, and cleared when the table is written back or
 * deleted. readFlashDeviceInfo sets the block geometry and the address limit given to the
 * command-line parser; until it succeeds the parser gets kDefaultMaxFlashAddress and the block
 * size is 0.
 */
#include "PartitionTable.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "CmdlineParser.h"
#include "sorvind/UpdaterTrace.h"
#include "sorvind/usb/UsbDownload.h"
#include "sorvind/usb/UsbService.h"
#include "vrdn/formats/ByteOrder.h"

namespace vrdn::ambrosk {

namespace {
// Trace levels for UpdaterTrace: errors at 0, per-call details at 4.
constexpr uint32_t kErrors = 0;
constexpr uint32_t kDetails = 4;
// Flags byte given to TOOL_USBDownloadBuffer when the table is written back.
constexpr uint8_t kTableFlags = 7;
constexpr std::string_view kMtdparts = "mtdparts";

// Text for the attribute codes 0 to 3; any other value yields null, and its column is left out of
// the listing.
const char *AttributeText(uint32_t attributes) {
    switch (attributes) {
    case 0:
        return "rw";
    case 1:
        return "ro";
    case 2:
        return "lock";
    case 3:
        return "ro+lock";
    default:
        return nullptr;
    }
}
} // namespace

const char *const PartitionTable::kDefaultCmdline =
    "console=ttyS0,115200n8 mem=234M root=/dev/ram0 rw mtdparts=vdx_umi-nand:512K@16384K(bootloader)ro,"
    "512K@16896K(systemdata),2M@17M(kpanic),5M@19M(boot)ro,100M@42M(system),70M@142M(cache),-(userdata)rw";
const char *const PartitionTable::kCmdlineHead =
    "console=ttyS0,115200n8 mem=234M root=/dev/ram0 rw mtdparts=vdx_umi-nand:";

int PartitionTable::update_ptn_by_cmdline(const char *text) {
    // The parser works on a copy, so a text that fails part-way leaves record_ and loaded_ as they
    // were.
    PartitionRecord scratch = record_;
    CmdlineParser parser(maxFlashAddress_);
    if (!parser.Parse(text, scratch)) {
        return 0;
    }
    record_ = scratch;
    loaded_ = true;
    return 1;
}

// Stores text as the record's command line through CmdlineParser, without touching loaded_ or the
// entries.
void PartitionTable::flash_update_cmdline(const char *text) { CmdlineParser::StoreCmdline(text, record_); }

PartitionEntry *PartitionTable::flash_find_ptn(const char *name) {
    sorvind::UpdaterTrace(kDetails, "+flash_find_ptn(%s)\r\n", name);
    const size_t length = std::strlen(name);
    // The cap of 16 keeps a countCopy above 16 from walking past the entry array.
    for (uint32_t i = 0; i < record_.countCopy && i < PartitionRecord::kEntries; ++i) {
        PartitionEntry &entry = record_.entries[i];
        // Comparing bounded lengths first lets a 16-character name with no NUL match exactly, and
        // keeps "boot" from matching "bootloader".
        if (PartitionRecord::NameLength(entry) == length && std::memcmp(entry.name, name, length) == 0) {
            sorvind::UpdaterTrace(kDetails, "-flash_find_ptn - Found the partition\r\n");
            return &entry;
        }
    }
    sorvind::UpdaterTrace(kDetails, "-flash_find_ptn - partitin not found.\r\n");
    return nullptr;
}

bool PartitionTable::loadPartitionTable(const uint8_t *buffer) {
    if (buffer == nullptr) {
        sorvind::UpdaterTrace(kErrors, "\nloadPartitionTable: Error, invalid buffer");
        return false;
    }
    // record_ is overwritten before the checks, so a rejected buffer still replaces it; only
    // loaded_ stays unset.
    record_ = PartitionRecord::Decode(buffer);
    if (!record_.SignatureValid()) {
        sorvind::UpdaterTrace(kErrors, "\nloadPartitionTable: Error, Invalid partition table signaure\r\n");
        return false;
    }
    if (!record_.CountsValid()) {
        sorvind::UpdaterTrace(kErrors, "\nloadPartitionTable: Error, invalid parition table received.");
        return false;
    }
    loaded_ = true;
    return true;
}

int PartitionTable::receivePartitionTable(ComPortRecord *port, TOOL_ProgressCb) {
    // An already loaded table is kept, so local edits are not replaced by the device copy.
    if (loaded_) {
        std::printf("loadPartitionTable: Partition table has already been loaded.\n");
        return 0;
    }
    uint8_t buffer[kExchangeSize] = {};
    // Reads 2048 bytes from tableAddress_; the record is the first 1552 of them.
    if (sorvind::USBUploadData(buffer, port, tableAddress_, kExchangeSize) != 0) {
        std::printf("\nloadPartitionTable: failed to receive data from target.");
        return -1;
    }
    // The result is not passed on: 0 reports a completed transfer, and whether the table was
    // accepted shows through Loaded().
    loadPartitionTable(buffer);
    return 0;
}

int PartitionTable::unloadPartitionTable(ComPortRecord *port, TOOL_ProgressCb progress) {
    std::printf("unloadPartition table to address: 0x%x\n", tableAddress_);
    // With no table loaded nothing is sent and 0 is returned.
    if (loaded_) {
        uint8_t buffer[kExchangeSize] = {};
        // The buffer starts zeroed, so the 496 bytes after the record go out as zeros.
        record_.Encode(buffer);
        if (sorvind::TOOL_USBDownloadBuffer(buffer, tableAddress_, kExchangeSize, kTableFlags, port,
                                            progress) != 0) {
            std::printf("\nError, TOOL_USBDownloadBuffer failed.");
            // loaded_ is cleared on failure as well as on success, so the table must be received
            // or parsed again before further use.
            loaded_ = false;
            return -1;
        }
    }
    loaded_ = false;
    return 0;
}

int PartitionTable::showPartitionTable() const {
    if (!loaded_) {
        std::printf("\nshowPartitionTable: Error, the partition table is not loaded.\n");
        return -1;
    }
    std::printf("\n\nPrint Partition Table:");
    std::printf("\n======================\n");
    std::printf("\n%-16s\t%-10s\t%-10s\t%-10s\t%-10s\n", "Name", "Address", "Size", "Attribute", "Used");
    // "0x%-08x" prints as "0x%-8x": the 0 flag has no effect beside "-".
    for (uint32_t i = 0; i < record_.countCopy && i < PartitionRecord::kEntries; ++i) {
        const PartitionEntry &entry = record_.entries[i];
        // Names and the command line print with explicit lengths, so fields without a NUL are
        // never read past.
        std::printf("\n%-16.*s\t0x%-8x\t0x%-8x", static_cast<int>(PartitionRecord::NameLength(entry)),
                    entry.name, entry.start, entry.length);
        if (const char *text = AttributeText(entry.attributes)) {
            std::printf("\t%-10s", text);
        }
        std::printf("\t0x%-8x", entry.writtenSize);
    }
    std::printf("\n\n\ncmdline: %.*s", static_cast<int>(record_.CmdlineLength()), record_.cmdline);
    return 0;
}

bool PartitionTable::updateKernelCmdline(const char *text) {
    std::printf("\nUpdating the kernel command line ...");
    if (!loaded_) {
        std::printf("\nError, failed to update the kernel command line due missing partition table.");
        return false;
    }
    const std::string_view given(text);
    // Example: given "console=ttyS1 mtdparts=x" and current "mem=1M mtdparts=nand:5M(boot)", the
    // result is "console=ttyS1 mtdparts=nand:5M(boot)". The text before mtdparts comes from the
    // new line, and the partition list stays.
    const std::string_view current(record_.cmdline, record_.CmdlineLength());
    const size_t head = given.find(kMtdparts);
    const size_t parts = current.find(kMtdparts);
    if (head == std::string_view::npos || parts == std::string_view::npos ||
        head + (current.size() - parts) >= PartitionRecord::kCmdlineSize) {
        std::printf("\nError, Invalid command line.");
        return false;
    }
    std::string result(given.substr(0, head));
    result += current.substr(parts);
    // Clearing the whole field first leaves no tail of a longer old command line.
    std::memset(record_.cmdline, 0, sizeof record_.cmdline);
    std::memcpy(record_.cmdline, result.data(), result.size());
    record_.cmdlineLength = static_cast<uint32_t>(result.size());
    std::printf("Done");
    return true;
}

int PartitionTable::deletePartitionTable(ComPortRecord *port, TOOL_ProgressCb) {
    // With nothing loaded nothing is erased, and that counts as success.
    if (!loaded_) {
        std::printf("\nPartiton Table is not exist.");
        return 0;
    }
    loaded_ = false;
    // The local copy is cleared before the erase, so it is lost even if the erase fails.
    record_ = PartitionRecord{};
    // Erases one block from tableAddress_; while blockSize is still 0 the range is empty.
    const uint32_t end = tableAddress_ + info_.blockSize;
    return sorvind::TOOL_USBCleanFlash(port, tableAddress_, end) == 0 ? 0 : -1;
}

int PartitionTable::readFlashDeviceInfo(ComPortRecord *port) {
    uint8_t buffer[FlashDeviceInfo::kSize] = {};
    FlashDeviceInfo info;
    // On a failed query info stays all zero and is rejected below; info_ and maxFlashAddress_ then
    // keep their previous values.
    if (sorvind::TOOL_USBGetFlashDeviceInfo(port, buffer, FlashDeviceInfo::kSize) == 0) {
        using formats::LoadLe32;
        info = {LoadLe32(buffer),      LoadLe32(buffer + 4),  LoadLe32(buffer + 8),
                LoadLe32(buffer + 12), LoadLe32(buffer + 16), LoadLe32(buffer + 20)};
    }
    // A geometry without blocks would leave nothing to align to.
    if (info.blockSize == 0 || info.blockCount == 0) {
        std::printf("\nError, failed to get the flash device info.");
        return -1;
    }
    info_ = info;
    // Computed in 64 bits; e.g. 0x20000-byte blocks times 0x400 blocks gives 0x8000000.
    maxFlashAddress_ = uint64_t{info.blockSize} * info.blockCount;
    std::printf("\nBlock shift = 0x%x", info.blockShift);
    std::printf("\npage size = 0x%x", info.pageSize);
    std::printf("\nspare = 0x%x", info.spareSize);
    std::printf("\nPagesPerBlock size = 0x%x", info.pagesPerBlock);
    std::printf("\nBlock size = 0x%x", info.blockSize);
    std::printf("\nmax block = 0x%x", info.blockCount);
    std::printf("\nMax flash address 0x%llx\n", static_cast<unsigned long long>(maxFlashAddress_));
    return 0;
}

// Rounds up to a whole block: with 0x20000-byte blocks, 0x20001 becomes 0x40000 and 0x40000 stays.
// With no geometry read, the address is returned as it is; either way the result is cut to 32
// bits.
uint32_t PartitionTable::alignToBlock(uint64_t address) const {
    const uint64_t block = info_.blockSize;
    if (block == 0) {
        return static_cast<uint32_t>(address);
    }
    return static_cast<uint32_t>((address + block - 1) / block * block);
}

} // namespace vrdn::ambrosk
