// Image preparation at "Start": the profile, the variants file, gpt.bin, the
// combined boot-ROM images, the raw ramdisk images and the total byte count.

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "GptTable.h"
#include "LibraryCaptions.h"
#include "LibraryLog.h"
#include "PathText.h"
#include "SparseConversion.h"
#include "Timing.h"
#include "VariantsLine.h"
#include "kestrant/FlashDevice.h"
#include "kestrant/IUserNotifier.h"
#include "vrdn/platform/clock.h"
#include "vrdn/platform/process.h"

namespace {

using Descriptor = FlashDevice::Descriptor;
using Field = Descriptor::Field;
using kestrant::ForwardSlashes;
using kestrant::IsCommandName;
using kestrant::LibraryText;

constexpr const char *kGptFile = "gpt.bin";
constexpr const char *kGptPartition = "gpt";
constexpr const char *kPreflashPart = "preflash";
constexpr const char *kRpmbPart = "rpmb";
constexpr const char *kRamdiskPart = "ramdisk";
// Option switches are found as substrings of the profile's options. "-wp" selects whole-phone
// erase, "-c" partition erase, and "-fb" boot mode 3 rather than 1.
constexpr const char *kWholeFlashOption = "-wp";
constexpr const char *kPartitionEraseOption = "-c";
constexpr const char *kFastbootOption = "-fb";
constexpr int kFastbootBootMode = 3;
constexpr int kNormalBootMode = 1;
// Bytes counted for a file field containing a quote, in place of a file length.
constexpr uint64_t kQuotedValueSize = 1022;
// Names match on their first 30 characters against variants lines, and on their first 32 against
// GPT entries.
constexpr size_t kVariantsNameCompare = 30;
constexpr size_t kGptNameCompare = 32;

constexpr const char *kBootUnpackName = "boot_unpack";
constexpr const char *kBootUnpackMissing = "boot_unpack is missing from the program folder";
constexpr const char *kKernelSuffix = "kernel";
constexpr const char *kRamdiskSuffix = "ramdisk";
// GenerateBootFiles checks for the split files after one poll interval, then once more if the
// kernel file is still missing.
constexpr uint32_t kBootUnpackPollMs = 1000;
// Limit, scaled per platform, given to the detached boot_unpack run.
constexpr uint32_t kBootUnpackLimitMs = 300000;

bool Contains(const char *text, const char *part) { return std::strstr(text, part) != nullptr; }

// An empty path and a filesystem error both count as missing.
bool FileExists(const std::string &path) {
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error);
}

// "<name> \"<file>\" <text 0x12000014>"
std::string FileFailedText(const std::string &name, const std::string &file) {
    // The third part is the library caption text for a failed file.
    return name + " \"" + file + "\" " + LibraryText(kestrant::kTextFileFailed);
}

// A descriptor from a variants line; false when a field does not fit.
bool FillFromLine(Descriptor &entry, const kestrant::VariantsLine &line, bool filePath) {
    // All four fields must fit, and only the file gets forward slashes when filePath is set. A
    // false result can leave earlier fields already set.
    return entry.SetField(Field::Name, line.name) &&
           entry.SetField(Field::File, filePath ? ForwardSlashes(line.file) : line.file) &&
           entry.SetField(Field::StartAddress, line.start) && entry.SetField(Field::Append, line.append);
}

// Applies one line; false when the entry cannot be applied.
bool ApplyVariantsLine(ImageInfo &imageInfo, const kestrant::VariantsLine &line) {
    // Three cases in order. A name containing "preflash" goes to the boot-ROM list, and its file
    // must exist. A command name is appended as a new partition with its file as written. Any
    // other name sets the file of the first partition matching on 30 characters, and fails when
    // none matches.
    if (line.name.find(kPreflashPart) != std::string::npos) {
        Descriptor entry;
        if (!FillFromLine(entry, line, true) || !FileExists(entry.file)) {
            return false;
        }
        imageInfo.BootRomList().push_back(entry);
        return true;
    }
    if (IsCommandName(line.name)) {
        Descriptor entry;
        if (!FillFromLine(entry, line, false)) {
            return false;
        }
        imageInfo.Parser().partitions.push_back(entry);
        return true;
    }
    for (Descriptor &partition : imageInfo.Parser().partitions) {
        if (std::strncmp(partition.name, line.name.c_str(), kVariantsNameCompare) == 0) {
            return partition.SetField(Field::File, ForwardSlashes(line.file));
        }
    }
    return false;
}

// Step 7: each boot-ROM entry that names a partition gets the combined image.
bool CombineBootRomImages(ImageInfo &imageInfo) {
    // Entries with an empty append field are kept as they are. A failed combine shows the entry's
    // original file name and stops the loop.
    for (Descriptor &entry : imageInfo.BootRomList()) {
        if (entry.append[0] == '\0') {
            continue;
        }
        const std::string original = entry.file;
        std::string file = original;
        const std::string combined = imageInfo.GenCombineImage(file, entry.append);
        if (combined.empty() || !entry.SetField(Field::File, combined)) {
            kestrant::ShowPreparationError(FileFailedText(entry.name, original));
            return false;
        }
    }
    return true;
}

// Step 8: the bytes of every file to be written; false after a box.
bool SumPartitionFiles(ImageInfo &imageInfo, bool checkFiles, uint64_t &total) {
    // Checks run in this order: a missing name fails; commands and empty files are skipped; a
    // missing start address fails unless the name contains "rpmb"; an empty ops field is skipped
    // uncounted; a quoted file adds kQuotedValueSize; a missing file fails only with checkFiles.
    // Example: a 4096-byte file plus one quoted file gives 5118.
    for (const Descriptor &partition : imageInfo.Parser().partitions) {
        if (partition.name[0] == '\0') {
            kestrant::ShowPreparationError(LibraryText(kestrant::kTextNoName));
            return false;
        }
        if (IsCommandName(partition.name) || partition.file[0] == '\0') {
            continue;
        }
        if (partition.startAddress[0] == '\0' && !Contains(partition.name, kRpmbPart)) {
            kestrant::ShowPreparationError(LibraryText(kestrant::kTextNoStartAddress));
            return false;
        }
        if (partition.ops[0] == '\0') {
            continue;
        }
        if (Contains(partition.file, "\"")) {
            total += kQuotedValueSize;
            continue;
        }
        if (!FileExists(partition.file)) {
            if (checkFiles) {
                kestrant::ShowPreparationError(FileFailedText(partition.name, partition.file));
                return false;
            }
            continue;
        }
        if (Contains(partition.file, kRamdiskPart)) {
            // Files whose name contains "ramdisk" are converted from sparse first, and the raw
            // image's length is counted instead of the sparse one's.
            if (!kestrant::ConvertSparseImage(partition.file, partition.name)) {
                return false;
            }
            total += ImageInfo::GetFileLength(kestrant::RawImageName(partition.file));
            continue;
        }
        total += ImageInfo::GetFileLength(partition.file);
    }
    return true;
}

// Exact whole-name match; the first match wins.
Descriptor *FindExact(std::vector<Descriptor> &partitions, const char *name) {
    for (Descriptor &partition : partitions) {
        if (std::strcmp(partition.name, name) == 0) {
            return &partition;
        }
    }
    return nullptr;
}

// One boot image split into kernel and ramdisk files (CheckBootImage).
bool SplitBootImage(Descriptor &boot, Descriptor &kernel, Descriptor &ramdisk) {
    // Splitting happens only when the boot entry has a file and no start address, and both targets
    // have a start address and no file. Any other combination is left unchanged and counts as
    // success.
    if (boot.file[0] == '\0' || boot.startAddress[0] != '\0' || kernel.startAddress[0] == '\0' ||
        ramdisk.startAddress[0] == '\0' || kernel.file[0] != '\0' || ramdisk.file[0] != '\0') {
        return true;
    }
    const std::string image = boot.file;
    // "boot.img" yields "boot.img_kernel" and "boot.img_ramdisk".
    const std::string kernelFile = image + "_" + kKernelSuffix;
    const std::string ramdiskFile = image + "_" + kRamdiskSuffix;
    if (!FileExists(image) || !kernel.SetField(Field::File, kernelFile) ||
        !ramdisk.SetField(Field::File, ramdiskFile)) {
        return false;
    }
    // boot_unpack runs only when either split file is absent.
    if ((!FileExists(kernelFile) || !FileExists(ramdiskFile)) && !FlashDevice::GenerateBootFiles(image)) {
        return false;
    }
    // The boot entry's file is cleared, so the image is written as its two parts rather than
    // whole.
    boot.file[0] = '\0';
    return true;
}

} // namespace

// The steps run in order, and any failure returns 0, which cannot be told apart from an empty
// image set. Both lists are cleared first, so a repeated call rebuilds them from the profile and
// variants.
uint64_t FlashDevice::CalculateTotalImageSizeEx(ImageInfo *imageInfo, bool checkFiles) {
    if (!imageInfo) {
        return 0;
    }
    // Captions are loaded from the app path plus the image info's language before any error box
    // can be shown.
    kestrant::LoadLibraryCaptions(ForwardSlashes(ImageInfo::sAppPath) + imageInfo->GetLanguage());
    imageInfo->BootRomList().clear();
    imageInfo->Parser().partitions.clear();

    const std::string profile = imageInfo->GetApFullPath();
    if (imageInfo->Parser().LoadUsbDownloadXML_Simple(profile, false) != FlashXmlParser::kLoaded) {
        kestrant::ShowPreparationError(LibraryText(kestrant::kTextProfileNotLoaded));
        return 0;
    }
    const std::string &options = imageInfo->Parser().options;
    imageInfo->CleanWholePhone(options.find(kWholeFlashOption) != std::string::npos);
    imageInfo->CleanPhone(options.find(kPartitionEraseOption) != std::string::npos);
    imageInfo->SetBootMode(options.find(kFastbootOption) != std::string::npos ? kFastbootBootMode
                                                                              : kNormalBootMode);

    if (!GetFileFromVariants(imageInfo)) {
        return 0;
    }
    // The GPT file is read from the base folder and fills the start addresses and sizes used by
    // the sum.
    if (!GetAddressFromGpt(ForwardSlashes(ImageInfo::sBaseFolder) + "/" + kGptFile,
                           imageInfo->Parser().partitions)) {
        return 0;
    }
    if (!CombineBootRomImages(*imageInfo)) {
        return 0;
    }
    uint64_t total = 0;
    // The total is returned only when every partition passed its checks.
    return SumPartitionFiles(*imageInfo, checkFiles, total) ? total : 0;
}

// Returns 0 whatever it is given.
uint64_t FlashDevice::CalculateTotalImageSize(const std::string &, const std::string &) { return 0; }

uint64_t FlashDevice::CalculateTotaApImageSize(const std::string &) { return 0; }

bool FlashDevice::GetFileFromVariants(ImageInfo *imageInfo) {
    if (!imageInfo) {
        return false;
    }
    const std::string path = imageInfo->GetVariantsPath();
    std::ifstream in(path);
    if (path.empty() || !in) {
        return false;
    }
    // Only the boot-ROM list is cleared here; partitions keep what the profile put in them.
    imageInfo->BootRomList().clear();
    bool anyLine = false;
    std::string text;
    while (std::getline(in, text)) {
        // Trailing carriage returns are removed, so files with CRLF line ends parse the same.
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
        if (text.empty()) {
            continue;
        }
        anyLine = true;
        // Lines that do not parse are skipped, yet still count as content for anyLine.
        const std::optional<kestrant::VariantsLine> line = kestrant::VariantsLine::Parse(text);
        if (!line) {
            continue;
        }
        // The first entry that cannot be applied shows an error naming it and ends the read with
        // false.
        if (!ApplyVariantsLine(*imageInfo, *line)) {
            kestrant::ShowVariantsError(line->name + " " + LibraryText(kestrant::kTextVariantsEntry));
            return false;
        }
    }
    // A file with no non-blank line, or a read error, gives false.
    return anyLine && !in.bad();
}

bool FlashDevice::GetAddressFromGpt(const std::string &gptPath, std::vector<Descriptor> &partitions) {
    kestrant::GptTable table;
    if (!table.Read(ForwardSlashes(gptPath))) {
        return false;
    }
    for (const kestrant::GptEntry &entry : table.Entries()) {
        for (Descriptor &partition : partitions) {
            // Each GPT entry goes to the first partition matching on 32 characters; later
            // partitions of the same name keep their values.
            if (std::strncmp(partition.name, entry.name.c_str(), kGptNameCompare) != 0) {
                continue;
            }
            // An entry that ends before it starts holds nothing: size 0, never a wrapped size.
            const uint64_t sectors = entry.lastLba >= entry.firstLba ? entry.lastLba - entry.firstLba + 1 : 0;
            char start[32];
            char size[32];
            std::snprintf(start, sizeof start, "0x%" PRIx64,
                          entry.firstLba * kestrant::GptTable::kSectorSize);
            // Values are byte offsets written as hex. With firstLba 0x800 and lastLba 0x8FF there
            // are 0x100 sectors, so the size is 0x100 times kSectorSize.
            std::snprintf(size, sizeof size, "0x%" PRIx64, sectors * kestrant::GptTable::kSectorSize);
            partition.SetField(Field::StartAddress, start);
            partition.SetField(Field::Size, size);
            break;
        }
    }
    for (Descriptor &partition : partitions) {
        // The "gpt" partition starts at 0x0 unless already set, and its size is the GPT file's
        // length.
        if (std::strcmp(partition.name, kGptPartition) != 0) {
            continue;
        }
        if (partition.startAddress[0] == '\0') {
            partition.SetField(Field::StartAddress, "0x0");
        }
        char size[32];
        std::snprintf(size, sizeof size, "0x%" PRIx64, table.FileLength());
        partition.SetField(Field::Size, size);
        break;
    }
    return true;
}

int FlashDevice::CheckBootImage(const std::string &, const std::string &,
                                std::vector<Descriptor> &partitions) {
    Descriptor *boot = FindExact(partitions, "boot");
    Descriptor *recovery = FindExact(partitions, "recovery");
    Descriptor *kernel = FindExact(partitions, "kernel");
    Descriptor *ramdisk = FindExact(partitions, "ramdisk");
    Descriptor *kernelRecovery = FindExact(partitions, "kernel-recovery");
    Descriptor *ramdiskRecovery = FindExact(partitions, "ramdisk-recovery");
    // All six entries must be present; otherwise -1 is returned and nothing is changed.
    if (!boot || !recovery || !kernel || !ramdisk || !kernelRecovery || !ramdiskRecovery) {
        return -1;
    }
    // Boot is split before recovery; a failed boot split returns -1 before recovery is looked at.
    if (!SplitBootImage(*boot, *kernel, *ramdisk) ||
        !SplitBootImage(*recovery, *kernelRecovery, *ramdiskRecovery)) {
        return -1;
    }
    return 0;
}

bool FlashDevice::GenerateBootFiles(const std::string &imageText) {
    const std::string image = ForwardSlashes(imageText);
    const std::string folder = ForwardSlashes(ImageInfo::sAppPath);
    const std::string tool = folder + "/" + kBootUnpackName;
    std::error_code error;
    // The tool must be a regular file in the app folder, or the missing-tool box is shown.
    if (folder.empty() || !std::filesystem::is_regular_file(tool, error)) {
        kestrant::ShowPreparationError(kBootUnpackMissing);
        return false;
    }
    const std::string absolute = std::filesystem::absolute(image, error).string();
    const std::chrono::milliseconds limit(vrdn::platform::ScaledMs(kBootUnpackLimitMs));
    // Not waited for here; the thread reaps the tool, or ends it at the limit.
    std::thread([tool, absolute, limit] {
        // The tool gets the absolute image path as its only argument and runs under the scaled
        // limit.
        vrdn::platform::RunProgram(tool, {tool, absolute}, limit);
    }).detach();

    const std::string kernel = image + "_" + kKernelSuffix;
    const std::string ramdisk = image + "_" + kRamdiskSuffix;
    kestrant::Pause(kBootUnpackPollMs);
    if (!FileExists(kernel)) {
        kestrant::Pause(kBootUnpackPollMs);
    }
    // True only when both split files exist after at most two polls; the tool may still be
    // running.
    return FileExists(kernel) && FileExists(ramdisk);
}
