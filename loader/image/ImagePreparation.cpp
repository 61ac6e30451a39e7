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

#include "ImagePreparation.h"

#include "FileChecks.h"
#include "GptFile.h"
#include "ImageFolderPath.h"
#include "LibraryContext.h"
#include "LibraryLog.h"
#include "SparseConversion.h"
#include "Timing.h"
#include "VariantsLine.h"
#include "vrdn/platform/clock.h"
#include "vrdn/platform/process.h"

namespace kestrant {

namespace {

using Descriptor = ImagePreparation::Descriptor;
using Field = Descriptor::Field;

constexpr const char *kGptFile = "gpt.bin";
constexpr const char *kGptPartition = "gpt";
constexpr const char *kPreflashPart = "preflash";
constexpr const char *kRpmbPart = "rpmb";
constexpr const char *kRamdiskPart = "ramdisk";
// Options are found by substring search in the profile's option text, so any option text
// containing one of these counts as that option.
constexpr const char *kWholeFlashOption = "-wp";
constexpr const char *kPartitionEraseOption = "-c";
constexpr const char *kFastbootOption = "-fb";
// The boot mode passed to SetBootMode when the options hold "-fb"; kNormalBootMode otherwise.
constexpr int kFastbootBootMode = 3;
constexpr int kNormalBootMode = 1;
// A variants name matches a profile partition on its first 30 characters, and a GPT entry name on
// its first 32.
constexpr size_t kVariantsNameCompare = 30;
constexpr size_t kGptNameCompare = 32;

constexpr const char *kBootUnpackName = "boot_unpack";
constexpr const char *kBootUnpackMissing = "boot_unpack is missing from the program folder";
constexpr const char *kKernelSuffix = "kernel";
constexpr const char *kRamdiskSuffix = "ramdisk";
// boot_unpack's files are checked after one pause of this length and, if the kernel file is still
// missing, after a second one; the tool itself may run up to the scaled limit.
constexpr uint32_t kBootUnpackPollMs = 1000;
constexpr uint32_t kBootUnpackLimitMs = 300000;

bool Contains(const char *text, const char *part) { return std::strstr(text, part) != nullptr; }

// A descriptor from a variants line; false when a field does not fit.
bool FillFromLine(Descriptor &entry, const VariantsLine &line, bool filePath) {
    // The && chain stops at the first field that does not fit, leaving later fields unset; only
    // file paths get their backslashes turned, and command text is kept as written.
    return entry.SetField(Field::Name, line.name) &&
           entry.SetField(Field::File, filePath ? ForwardSlashes(line.file) : line.file) &&
           entry.SetField(Field::StartAddress, line.start) && entry.SetField(Field::Append, line.append);
}

Descriptor *FindExact(std::vector<Descriptor> &partitions, const char *name) {
    for (Descriptor &partition : partitions) {
        // Exact, case-sensitive match; the first partition of that name is returned, or null when
        // there is none.
        if (std::strcmp(partition.name, name) == 0) {
            return &partition;
        }
    }
    return nullptr;
}

} // namespace

// "<name> \"<file>\" <text 0x12000014>"
std::string ImagePreparation::FileFailedText(const std::string &name, const std::string &file) const {
    return name + " \"" + file + "\" " + m_Context.Captions().Text(kTextFileFailed);
}

// Every file named by the profile or the variants must stay in the image
// folder: files are converted, split and combined beside it.
bool ImagePreparation::FilesInsideImageFolder(ImageInfo &imageInfo) const {
    // Commands and values (file text beginning with a quote) are no files.
    for (const Descriptor &entry : imageInfo.Parser().partitions) {
        if (IsCommandName(entry.name) || entry.file[0] == '\0' || entry.file[0] == '"') {
            continue;
        }
        if (!InsideImageFolder(entry.name, entry.file)) {
            return false;
        }
    }
    // A boot-ROM entry always names a file, whatever its text begins with.
    for (const Descriptor &entry : imageInfo.BootRomList()) {
        if (!InsideImageFolder(entry.name, entry.file)) {
            return false;
        }
    }
    return true;
}

bool ImagePreparation::InsideImageFolder(const std::string &name, const std::string &file) const {
    return InsideImageFolder(m_Context, name, file);
}

bool ImagePreparation::InsideImageFolder(const LibraryContext &context, const std::string &name,
                                         const std::string &file) {
    // A file inside the folder passes silently; otherwise one warning line and one box come before
    // false.
    if (ImageFolderPath::IsInside(context.ImageFolder(), file)) {
        return true;
    }
    context.Log(kSeverityWarning, "Image preparation: %s file \"%s\" is outside the image folder; refused.",
                name.c_str(), file.c_str());
    context.ShowError(kTextPreparationTitle,
                      name + " \"" + file + "\" " + context.Captions().Text(kTextFileFailed));
    return false;
}

// Applies one line; false when the entry cannot be applied.
bool ImagePreparation::ApplyVariantsLine(ImageInfo &imageInfo, const VariantsLine &line) const {
    // A name containing "preflash" anywhere becomes a new boot-ROM entry whose file must already
    // exist; it never changes a profile partition.
    if (line.name.find(kPreflashPart) != std::string::npos) {
        Descriptor entry;
        if (!FillFromLine(entry, line, true) || !PathExists(entry.file)) {
            return false;
        }
        imageInfo.BootRomList().push_back(entry);
        return true;
    }
    // Command entries ("oem" in any case) are added as new partitions with their text unchanged,
    // so several can be queued.
    if (IsCommandName(line.name)) {
        Descriptor entry;
        if (!FillFromLine(entry, line, false)) {
            return false;
        }
        imageInfo.Parser().partitions.push_back(entry);
        return true;
    }
    // Any other line only replaces the file of the first partition whose name agrees on 30
    // characters; its other fields stay as the profile set them, and a name found in no partition
    // makes the line fail.
    for (Descriptor &partition : imageInfo.Parser().partitions) {
        if (std::strncmp(partition.name, line.name.c_str(), kVariantsNameCompare) == 0) {
            return partition.SetField(Field::File, ForwardSlashes(line.file));
        }
    }
    return false;
}

// The partition to append is named; the first of that name (any case) must
// hold an image file of the image folder. A command's text or a value taken
// as a path could lead anywhere.
bool ImagePreparation::AppendsImageOfTheFolder(ImageInfo &imageInfo, const Descriptor &entry) const {
    for (const Descriptor &partition : imageInfo.Parser().partitions) {
        if (!EqualIgnoringCase(partition.name, entry.append)) {
            continue;
        }
        // Only the first partition of the appended name is judged: a command, a quoted value or a
        // path out of the image folder refuses it.
        if (IsCommandName(partition.name) || partition.file[0] == '"' ||
            !ImageFolderPath::IsInside(m_Context.ImageFolder(), partition.file)) {
            m_Context.Log(
                kSeverityWarning,
                "Image preparation: %s appends %s, which is no image file of the image folder; refused.",
                entry.name, partition.name);
            return false;
        }
        return true;
    }
    return true; // no such partition: nothing is combined
}

// Step 7: each boot-ROM entry that names a partition gets the combined image.
bool ImagePreparation::CombineBootRomImages(ImageInfo &imageInfo) const {
    for (Descriptor &entry : imageInfo.BootRomList()) {
        if (entry.append[0] == '\0') {
            continue;
        }
        // The box quotes the file text from before combining, because entry.file is replaced on
        // success.
        const std::string original = entry.file;
        std::string file = original;
        if (!AppendsImageOfTheFolder(imageInfo, entry)) {
            m_Context.ShowError(kTextPreparationTitle, FileFailedText(entry.name, original));
            return false;
        }
        // An empty result counts as failure; on success the boot-ROM entry points at the combined
        // image instead of its own file.
        const std::string combined = imageInfo.GenCombineImage(file, entry.append);
        if (combined.empty() || !entry.SetField(Field::File, combined)) {
            m_Context.ShowError(kTextPreparationTitle, FileFailedText(entry.name, original));
            return false;
        }
    }
    return true;
}

// Step 8: the bytes of every file to be written; false after a box.
bool ImagePreparation::SumPartitionFiles(ImageInfo &imageInfo, bool checkFiles, uint64_t &total) const {
    for (const Descriptor &partition : imageInfo.Parser().partitions) {
        // The checks run in this order for each partition, so an unnamed partition fails even when
        // it is a command or has no file.
        if (partition.name[0] == '\0') {
            m_Context.ShowError(kTextPreparationTitle, m_Context.Captions().Text(kTextNoName));
            return false;
        }
        if (IsCommandName(partition.name) || partition.file[0] == '\0') {
            continue;
        }
        // Partitions whose name contains "rpmb" are the only ones allowed no start address.
        if (partition.startAddress[0] == '\0' && !Contains(partition.name, kRpmbPart)) {
            m_Context.ShowError(kTextPreparationTitle, m_Context.Captions().Text(kTextNoStartAddress));
            return false;
        }
        // With no ops the partition adds nothing to the total, though its name and start address
        // were still checked.
        if (partition.ops[0] == '\0') {
            continue;
        }
        // A quoted value counts a fixed kQuotedValueLength bytes whatever its real length, and no
        // file is looked for.
        if (Contains(partition.file, "\"")) {
            total += kQuotedValueLength;
            continue;
        }
        // A missing file fails only when checkFiles is set; otherwise it adds nothing.
        if (!PathExists(partition.file)) {
            if (checkFiles) {
                m_Context.ShowError(kTextPreparationTitle, FileFailedText(partition.name, partition.file));
                return false;
            }
            continue;
        }
        // A path containing "ramdisk" is converted first, and the raw image it yields is what gets
        // counted, not the file named.
        if (Contains(partition.file, kRamdiskPart)) {
            if (!SparseConversion(m_Context).Convert(partition.file, partition.name)) {
                return false;
            }
            total += ImageInfo::GetFileLength(SparseConversion::RawImageName(partition.file));
            continue;
        }
        total += ImageInfo::GetFileLength(partition.file);
    }
    return true;
}

// One boot image split into kernel and ramdisk files (CheckBootImage).
bool ImagePreparation::SplitBootImage(Descriptor &boot, Descriptor &kernel, Descriptor &ramdisk) const {
    // Nothing to do, and success, unless boot names a file but has no start address while kernel
    // and ramdisk both have start addresses and no files.
    if (boot.file[0] == '\0' || boot.startAddress[0] != '\0' || kernel.startAddress[0] == '\0' ||
        ramdisk.startAddress[0] == '\0' || kernel.file[0] != '\0' || ramdisk.file[0] != '\0') {
        return true;
    }
    const std::string image = boot.file;
    // For "images/boot.img" these are "images/boot.img_kernel" and "images/boot.img_ramdisk".
    const std::string kernelFile = image + "_" + kKernelSuffix;
    const std::string ramdiskFile = image + "_" + kRamdiskSuffix;
    if (!PathExists(image) || !kernel.SetField(Field::File, kernelFile) ||
        !ramdisk.SetField(Field::File, ramdiskFile)) {
        return false;
    }
    // boot_unpack runs only when either split file is missing; files already there are reused.
    if ((!PathExists(kernelFile) || !PathExists(ramdiskFile)) && !GenerateBootFiles(image)) {
        return false;
    }
    // With boot's file cleared, SumPartitionFiles skips boot and counts the kernel and ramdisk
    // files instead.
    boot.file[0] = '\0';
    return true;
}

uint64_t ImagePreparation::TotalImageSize(ImageInfo &images, bool checkFiles) const {
    ImageInfo *imageInfo = &images;
    // Captions are reloaded first, so every box below uses the language ImageInfo names.
    m_Context.Captions().Load(m_Context.ProgramFolder() + imageInfo->GetLanguage());
    // Both lists start empty, so a second call does not add to the entries of an earlier one.
    imageInfo->BootRomList().clear();
    imageInfo->Parser().partitions.clear();

    const std::string profile = imageInfo->GetApFullPath();
    // Any load result other than kLoaded ends preparation with a box.
    if (imageInfo->Parser().LoadUsbDownloadXML_Simple(profile, false) != FlashXmlParser::kLoaded) {
        m_Context.ShowError(kTextPreparationTitle, m_Context.Captions().Text(kTextProfileNotLoaded));
        return 0;
    }
    const std::string &options = imageInfo->Parser().options;
    imageInfo->CleanWholePhone(options.find(kWholeFlashOption) != std::string::npos);
    imageInfo->CleanPhone(options.find(kPartitionEraseOption) != std::string::npos);
    imageInfo->SetBootMode(options.find(kFastbootOption) != std::string::npos ? kFastbootBootMode
                                                                              : kNormalBootMode);

    // The order matters: variants set files before the folder check, GPT addresses are in before
    // SumPartitionFiles tests start addresses, and boot-ROM files are checked before combined
    // images replace them.
    if (!ApplyVariants(*imageInfo)) {
        return 0;
    }
    if (!FilesInsideImageFolder(*imageInfo)) {
        return 0;
    }
    // gpt.bin is read from the image folder itself.
    if (!AddressesFromGpt(m_Context.ImageFolder() + "/" + kGptFile, imageInfo->Parser().partitions)) {
        return 0;
    }
    if (!CombineBootRomImages(*imageInfo)) {
        return 0;
    }
    uint64_t total = 0;
    // 0 stands for every failure as well as for a sum of no bytes.
    return SumPartitionFiles(*imageInfo, checkFiles, total) ? total : 0;
}

bool ImagePreparation::ApplyVariants(ImageInfo &images) const {
    ImageInfo *imageInfo = &images;
    const std::string path = imageInfo->GetVariantsPath();
    std::ifstream in(path);
    // A missing or unreadable variants file fails without a box.
    if (path.empty() || !in) {
        return false;
    }
    // Only the boot-ROM list is cleared; the profile's partitions are kept, since the lines change
    // them.
    imageInfo->BootRomList().clear();
    bool anyLine = false;
    std::string text;
    while (std::getline(in, text)) {
        // Strips the CR of CRLF lines so names and files carry no trailing '\r'.
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
        if (text.empty()) {
            continue;
        }
        // Blank lines do not count; a line VariantsLine cannot parse is skipped but still counts,
        // so a file of blank lines alone fails.
        anyLine = true;
        const std::optional<VariantsLine> line = VariantsLine::Parse(text);
        if (!line) {
            continue;
        }
        // The first line that cannot be applied stops the loop with a box; lines before it stay
        // applied.
        if (!ApplyVariantsLine(*imageInfo, *line)) {
            m_Context.ShowError(kTextVariantsTitle,
                                line->name + " " + m_Context.Captions().Text(kTextVariantsEntry));
            return false;
        }
    }
    // Needs at least one non-blank line and no read error; reaching end of file is no failure.
    return anyLine && !in.bad();
}

bool ImagePreparation::AddressesFromGpt(const std::string &gptPath, std::vector<Descriptor> &partitions) {
    GptFile table;
    // A gpt.bin that GptFile cannot read fails the whole preparation, with no box given here.
    if (!table.Read(ForwardSlashes(gptPath))) {
        return false;
    }
    // Each GPT entry fills only the first partition matching its first 32 name characters.
    for (const vrdn::formats::GptEntry &entry : table.Entries()) {
        for (Descriptor &partition : partitions) {
            if (std::strncmp(partition.name, entry.name.c_str(), kGptNameCompare) != 0) {
                continue;
            }
            // An entry that ends before it starts holds nothing: size 0, never a wrapped size.
            const uint64_t sectors = entry.lastLba >= entry.firstLba ? entry.lastLba - entry.firstLba + 1 : 0;
            char start[32];
            char size[32];
            // Example: firstLba 2048 and lastLba 4095 give 2048 sectors; start and size are byte
            // counts in hex, each a sector count times kSectorSize.
            std::snprintf(start, sizeof start, "0x%" PRIx64,
                          entry.firstLba * vrdn::formats::GptTable::kSectorSize);
            std::snprintf(size, sizeof size, "0x%" PRIx64, sectors * vrdn::formats::GptTable::kSectorSize);
            partition.SetField(Field::StartAddress, start);
            partition.SetField(Field::Size, size);
            break;
        }
    }
    for (Descriptor &partition : partitions) {
        // The partition named exactly "gpt" gets the whole gpt.bin length as its size, and start
        // 0x0 unless a GPT entry already set one.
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

int ImagePreparation::CheckBootImage(std::vector<Descriptor> &partitions) const {
    // All six partitions must be in the list, else -1 with nothing changed.
    Descriptor *boot = FindExact(partitions, "boot");
    Descriptor *recovery = FindExact(partitions, "recovery");
    Descriptor *kernel = FindExact(partitions, "kernel");
    Descriptor *ramdisk = FindExact(partitions, "ramdisk");
    Descriptor *kernelRecovery = FindExact(partitions, "kernel-recovery");
    Descriptor *ramdiskRecovery = FindExact(partitions, "ramdisk-recovery");
    if (!boot || !recovery || !kernel || !ramdisk || !kernelRecovery || !ramdiskRecovery) {
        return -1;
    }
    // boot is split first; when that fails, recovery is left untouched.
    if (!SplitBootImage(*boot, *kernel, *ramdisk) ||
        !SplitBootImage(*recovery, *kernelRecovery, *ramdiskRecovery)) {
        return -1;
    }
    return 0;
}

bool ImagePreparation::GenerateBootFiles(const std::string &imageText) const {
    const std::string image = ForwardSlashes(imageText);
    // The image must lie in the image folder before any tool runs on it.
    if (!InsideImageFolder(kBootUnpackName, image)) {
        return false;
    }
    const std::string folder = m_Context.ProgramFolder();
    const std::string tool = folder + "/" + kBootUnpackName;
    std::error_code error;
    // The tool is taken only from the program folder, not from the tool folders.
    if (folder.empty() || !std::filesystem::is_regular_file(tool, error)) {
        m_Context.ShowError(kTextPreparationTitle, kBootUnpackMissing);
        return false;
    }
    // The absolute path does not depend on the working directory the tool runs in.
    const std::string absolute = std::filesystem::absolute(image, error).string();
    const std::chrono::milliseconds limit(vrdn::platform::ScaledMs(kBootUnpackLimitMs));
    // Not waited for here; the thread reaps the tool, or ends it at the limit.
    std::thread([tool, absolute, limit] {
        vrdn::platform::RunProgram(tool, {tool, absolute}, limit);
    }).detach();

    const std::string kernel = image + "_" + kKernelSuffix;
    const std::string ramdisk = image + "_" + kRamdiskSuffix;
    // The result reflects what exists after one or two pauses; the tool may still be running then.
    Pause(kBootUnpackPollMs);
    if (!PathExists(kernel)) {
        Pause(kBootUnpackPollMs);
    }
    return PathExists(kernel) && PathExists(ramdisk);
}

} // namespace kestrant
