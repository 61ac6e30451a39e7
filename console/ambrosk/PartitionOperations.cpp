/*
 * Carries out three console actions over the port and the partition table handed to the
 * constructor: writing an image file into a named partition, erasing a partition, and a USB
 * loop-back test. Flashing and erasing both look the partition up by exact name in the loaded
 * table and then update that entry's writtenSize. The table must therefore be loaded first, and
 * its later write-back carries the new sizes. Every failure prints a message and returns -1;
 * success returns 0.
 */
#include "PartitionOperations.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

#include "sorvind/usb/UsbDownload.h"
#include "sorvind/usb/UsbService.h"
#include "vrdn/platform/file.h"

namespace vrdn::ambrosk {

namespace {
// Image type codes passed as one byte to the download call; the partition name selects which one
// is used.
constexpr uint32_t kSpareImageType = 5;
constexpr uint32_t kSecureImageType = 6;
constexpr uint32_t kPlainImageType = 7;
// A 2112-byte page of a spare image holds 64 spare bytes, which do not count against the
// partition's size.
constexpr uint64_t kSparePage = 2112;
constexpr uint64_t kSpareBytes = 64;

// A prefix test: any name that starts with the keyword matches, so "userdata2" counts as
// "userdata".
bool BeginsWith(const char *text, const char *keyword) {
    return std::strncmp(text, keyword, std::strlen(keyword)) == 0;
}

// The file's length (64-bit), its position back at the start; 0 on failure.
uint64_t LengthOf(std::FILE *file) {
    if (fseeko(file, 0, SEEK_END) != 0) {
        return 0;
    }
    const off_t length = ftello(file);
    // An empty file also yields 0, so callers cannot tell it from a failure and treat both as an
    // error.
    if (length <= 0 || fseeko(file, 0, SEEK_SET) != 0) {
        return 0;
    }
    return static_cast<uint64_t>(length);
}
} // namespace

int PartitionOperations::flashPartition(const char *name, const char *path) {
    if (name == nullptr || path == nullptr) {
        std::printf("\nflashPartition: Error, invalid input parameter.");
        return -1;
    }
    std::printf("\nFlashing %s partition:\n", name);
    if (!table_.Loaded()) {
        std::printf("\nError, partition table is not found.");
        return -1;
    }
    PartitionEntry *entry = table_.flash_find_ptn(name);
    if (entry == nullptr) {
        std::printf("\nError, partition %s is not found.", name);
        return -1;
    }
    // Never blocks, and takes regular files only: a FIFO would hang the run
    // with the port open and the table not yet written back.
    const vrdn::platform::FilePtr image(vrdn::platform::OpenRegularFile(path, "rb"));
    if (!image) {
        std::printf("\nError, failed to open image file %s.", path);
        return -1;
    }
    const uint64_t length = LengthOf(image.get());
    if (length == 0) {
        std::printf("\nError, failed to get file length.");
        return -1;
    }
    uint32_t type = kPlainImageType;
    uint64_t spare = 0;
    // For spare images the spare bytes are taken off before the size rule; e.g. a 21120-byte file
    // is 10 pages, so spare = 640 and data = 20480.
    if (BeginsWith(name, "system") || BeginsWith(name, "userdata")) {
        type = kSpareImageType;
        spare = length / kSparePage * kSpareBytes;
    } else if (BeginsWith(name, "ckdatablock")) {
        type = kSecureImageType;
        std::printf("\nSecure image flashing...\n");
    }
    const uint64_t data = length - spare;
    // The wire carries a 32-bit length; the rule is computed without wrapping.
    if (data * 100 > uint64_t{entry->length} * 95 || length > 0xFFFFFFFFull) {
        std::printf("\nError, image size is larger than the 95 percentage of the partition size, file size = "
                    "0x%x, partition size = 0x%x",
                    static_cast<uint32_t>(data), entry->length);
        return -1;
    }
    // The whole file, spare bytes included, is sent to the partition's start address.
    if (sorvind::TOOL_USBDownloadAnroidImage(port_, entry->start, image.get(), progress_,
                                             static_cast<uint8_t>(type),
                                             static_cast<uint32_t>(length)) != 0) {
        std::printf("\nError, image downloading failed.");
        return -1;
    }
    // Set only after a successful download; the device learns it when the table is written back by
    // unloadPartitionTable.
    entry->writtenSize = static_cast<uint32_t>(length);
    std::printf(" Done\n");
    return 0;
}

int PartitionOperations::erasePartition(const char *name) {
    if (port_ == nullptr || name == nullptr) {
        std::printf("\nInvalid input parameters");
        return -1;
    }
    if (!table_.Loaded()) {
        std::printf("\nPartiton Table is not exist.");
        return -1;
    }
    PartitionEntry *entry = table_.flash_find_ptn(name);
    if (entry == nullptr) {
        std::printf("\nError, partition %s is not found.", name);
        return -1;
    }
    // Cleared before the erase is tried, so a failed erase still leaves the entry marked empty.
    entry->writtenSize = 0;
    // Erases from the partition's start up to start + length, the end summed in 32 bits.
    return sorvind::TOOL_USBCleanFlash(port_, entry->start, entry->start + entry->length) == 0 ? 0 : -1;
}

int PartitionOperations::loopBackTest(ConsoleInput &input) {
    std::printf("Enter number of bytes to send to target: ");
    std::fflush(stdout);
    bool tooLong = false;
    // No length limit is set; when no line is read, the test ends as a success.
    const auto answer = input.ReadLine(static_cast<size_t>(-1), tooLong);
    if (!answer) {
        return 0;
    }
    // The whole answer is the count: a number cut short at a typo, or a
    // negative one taken as a large count, would pass for success.
    const char *first = answer->data();
    const char *last = first + answer->size();
    uint64_t count = 0;
    const auto [end, error] = std::from_chars(first, last, count);
    // Example: "12x" stops at 'x', so end != last and it is rejected; an empty answer fails with
    // invalid_argument. An out-of-range number gets past this check only to be dropped by the next
    // one.
    if (end != last || (error != std::errc() && error != std::errc::result_out_of_range)) {
        std::printf("\nError, invalid number of bytes \"%s\".", answer->c_str());
        return -1;
    }
    // Zero, too-large and out-of-range counts end the test quietly with success and nothing sent.
    if (count == 0 || count >= kLoopBackLimit || error == std::errc::result_out_of_range) {
        return 0;
    }
    std::vector<uint8_t> buffer;
    try {
        buffer.resize(count);
    } catch (const std::bad_alloc &) {
        std::printf("Error, failed to allcoate memory for buffer\n");
        return -1;
    }
    // Bytes run 1, 2, ... 255, 0, 1, ..., so a count of 3 sends 01 02 03.
    for (uint64_t i = 0; i < count; ++i) {
        buffer[i] = static_cast<uint8_t>(i + 1);
    }
    // count is below kLoopBackLimit, so the 32-bit cast keeps its value; the call's result is not
    // checked.
    sorvind::TOO_USBLoopBackTest(port_, buffer.data(), static_cast<uint32_t>(count));
    return 0;
}

} // namespace vrdn::ambrosk
