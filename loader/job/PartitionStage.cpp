/*
 * Runs the partition steps of a job over the parsed profile's partition list. These are the backup
 * and restore of reserved partitions, the erase, the command entries, the eMMC writes and
 * read-backs, the RPMB records and the post actions. Each step picks its entries by name and by
 * the letters of the ops field. It works through the loader and reports through the job's
 * reporter, pausing after each successful transfer. The restore finds its files through the backup
 * paths that UploadReserveParameters stores in the entries, so the upload has to run first.
 */
#include "PartitionStage.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "BackupNames.h"
#include "FileChecks.h"
#include "JobReporter.h"
#include "LibraryContext.h"
#include "LibraryLog.h"
#include "PathText.h"
#include "SparseConversion.h"
#include "Timing.h"
#include "kestrant/FlashDevice.h"
#include "vrdn/platform/clock.h"

namespace kestrant {

namespace {

using Descriptor = PartitionStage::Descriptor;
using Field = Descriptor::Field;
// Result codes are taken from FlashDevice, so callers compare results with its constants.
constexpr int kResultCleanFailed = FlashDevice::kResultCleanFailed;
constexpr int kResultCommandTooLong = FlashDevice::kResultCommandTooLong;
constexpr int kResultBadBackupName = FlashDevice::kResultBadBackupName;
constexpr int kResultProfileNotLoaded = FlashDevice::kResultProfileNotLoaded;
constexpr int kResultBadNumber = FlashDevice::kResultBadNumber;

// The backup folder is the program folder plus this prefix and the port number. For port 3 it is
// ProgramFolder/Diag3, so each port has its own folder.
constexpr const char *kBackupFolderPrefix = "Diag";
constexpr const char *kCreateFolderTitle = "Create directory failed";
constexpr const char *kCreateFolderText = "Failed to create the directory: %s";
constexpr const char *kRpmbPart = "rpmb";
constexpr const char *kRamdiskPart = "ramdisk";
constexpr const char *kRpmbKey = "rpmb_key";
constexpr const char *kRpmbImei = "rpmb_imei";
constexpr const char *kRpmbCkdata = "rpmb_ckdata";
constexpr const char *kRpmbOemKey = "rpmb_oemkey";
// The post-action text is searched for these characters anywhere. An action of "21" sets auto
// close and then resets the target.
constexpr const char *kResetDigit = "1";
constexpr const char *kAutoCloseDigit = "2";
// In the simple profile, a partition whose name starts with one of these is sent as sparse.
constexpr const char *kSparseNames[] = {"cache", "system", "userdata"};

constexpr uint32_t kStepPauseMs = 50;
constexpr uint32_t kSimplePauseMs = 500;
constexpr size_t kCommandBufferSize = 100;
// An IMEI file of exactly this many bytes is passed to the loader with its two-IMEI flag set.
constexpr uint64_t kTwoImeiFileLength = 30;
constexpr size_t kImeiLength = 15;
constexpr size_t kKeyBoxLength = 16;
// The QuotedValue buffer is at least this long, so an inline value shorter than a ckdata record
// still fills a whole record.
constexpr size_t kCkdataLength = 2400;
// An RPMB step whose name has no operation: nothing ran.
constexpr int kStepSkipped = std::numeric_limits<int>::min();

// The three helpers work on C strings; HasLetter finds a letter anywhere in the ops text.
bool Contains(const char *text, const char *part) { return std::strstr(text, part) != nullptr; }
bool StartsWith(const char *text, const char *prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}
bool HasLetter(const char *ops, char letter) { return std::strchr(ops, letter) != nullptr; }
// Read back whole by their own records: no range, no size.
bool IsDeviceRecord(const char *name) {
    return StartsWith(name, kRpmbImei) || StartsWith(name, kRpmbCkdata) || StartsWith(name, kRpmbOemKey);
}

// The read-back name is built from the partition's name and the local time at the call, so two
// reads of one partition at different times get different files.
std::string LocalDatedName(const char *name) {
    return DatedReadBackName(name, vrdn::platform::LocalTime(vrdn::platform::Now().seconds));
}

// The letters after an empty backup of a 'd' partition: the first 'b' becomes
// 'w', or a 'w' is appended.
bool UseImageInstead(Descriptor &partition) {
    // The ops text "bd" becomes "wd", while "d" becomes "dw". Since the restore looks only for
    // 'b', the entry is then written from its image instead of restored.
    if (char *b = std::strchr(partition.ops, 'b')) {
        *b = 'w';
        return true;
    }
    // False when SetField refuses the longer ops text.
    return partition.SetField(Field::Ops, std::string(partition.ops) + "w");
}

// An RPMB value written into the profile: the text from its second character,
// held in a zero-filled buffer of at least the record's length so that the
// loader never reads beyond the value.
struct QuotedValue {
    // A file text of "12345 gives the value 12345 with length 5 in a buffer of 2401 zeroed bytes.
    // An empty file text gives an empty value.
    explicit QuotedValue(const char *file) {
        const char *value = file[0] ? file + 1 : file;
        length = strnlen(value, kQuotedValueLength);
        bytes.assign(std::max(length, kCkdataLength) + 1, 0);
        std::memcpy(bytes.data(), value, length);
    }
    const unsigned char *Data() const { return bytes.data(); }
    std::vector<unsigned char> bytes;
    size_t length = 0;
};

} // namespace

bool PartitionStage::UploadReserveParameters(LoaderBase *loader) {
    // With no loader nothing is backed up and the step fails.
    if (!loader) {
        return false;
    }
    const std::string folder =
        m_Context.ProgramFolder() + "/" + kBackupFolderPrefix + std::to_string(loader->GetPortNumber());
    // A folder that cannot be created is shown to the user in an error box, and no partition is
    // read.
    if (!CreateBackupFolder(folder)) {
        char text[1200];
        std::snprintf(text, sizeof text, kCreateFolderText, folder.c_str());
        m_Context.Notifier().ShowError(kCreateFolderTitle, text);
        return false;
    }
    for (Descriptor &partition : m_ImageInfo.Parser().partitions) {
        // Only entries whose ops contain 'b' or 'd' are backed up.
        if (!HasLetter(partition.ops, 'b') && !HasLetter(partition.ops, 'd')) {
            continue;
        }
        // The backup path is stored in the entry itself, and the restore and the logs below read
        // it from there.
        const std::string backup = folder + "/" + partition.name;
        // The name becomes a file name: it must stay inside the folder.
        if (!IsSafeFileName(partition.name) || !partition.SetField(Field::BackupPath, backup)) {
            m_Reporter.Log(loader, kSeverityWarning, __LINE__,
                           "UploadReserveParameters: CaptureImage %s failed", backup.c_str());
            return false;
        }
        m_Reporter.Log(loader, kSeverityInfo, __LINE__,
                       "UploadReserveParameters: partition:%s add:%s size:%s", partition.name,
                       partition.startAddress, partition.size);
        uint64_t start = 0;
        uint64_t length = 0;
        // The range is checked before the old backup is moved, so a bad number leaves the previous
        // file in place.
        if (!ReadBackRange(loader, partition, start, length)) {
            m_Reporter.Log(loader, kSeverityWarning, __LINE__,
                           "UploadReserveParameters: CaptureImage %s failed", partition.backupPath);
            return false;
        }
        // The read-back appends to its file, and the previous backup may be the
        // only copy left of a partition erased by a run that failed before its
        // restore: it is moved aside, never deleted.
        if (!MoveBackupAside(backup)) {
            m_Reporter.Log(loader, kSeverityWarning, __LINE__,
                           "UploadReserveParameters: cannot move %s aside to %s: %s", backup.c_str(),
                           OlderBackupName(backup).c_str(), std::strerror(errno));
            m_Reporter.Log(loader, kSeverityWarning, __LINE__,
                           "UploadReserveParameters: CaptureImage %s failed", partition.backupPath);
            return false;
        }
        // The capture length is the parsed size. Device records get 0, since ReadBackRange leaves
        // their range at zero.
        const int result = loader->Capture(partition, length, 0);
        if (result == 0) {
            m_Reporter.Log(loader, kSeverityInfo, __LINE__,
                           "UploadReserveParameters: CaptureImage %s successful", partition.backupPath);
        } else if (result == kBlankReadBack) {
            // A blank read-back of a 'd' entry switches the entry to writing its image. An entry
            // with 'b' but no 'd' goes on with no log and no change.
            if (HasLetter(partition.ops, 'd')) {
                if (!UseImageInstead(partition)) {
                    m_Reporter.Log(loader, kSeverityWarning, __LINE__,
                                   "UploadReserveParameters: CaptureImage %s failed", partition.backupPath);
                    return false;
                }
                m_Reporter.Log(loader, kSeverityInfo, __LINE__,
                               "UploadReserveParameters: CaptureImage empty %s, use default",
                               partition.backupPath);
            }
        } else {
            m_Reporter.Log(loader, kSeverityWarning, __LINE__,
                           "UploadReserveParameters: CaptureImage %s failed", partition.backupPath);
            return false;
        }
        // The pause runs after each entry that was backed up.
        Pause(kStepPauseMs);
    }
    return true;
}

bool PartitionStage::ReadBackRange(LoaderBase *loader, const Descriptor &partition, uint64_t &start,
                                   uint64_t &length) {
    // The outputs are zeroed first, so a failure leaves no stale range behind.
    start = 0;
    length = 0;
    // Device records are read through their own uploads, so their text is never parsed and the
    // result is always true.
    if (IsDeviceRecord(partition.name)) {
        return true;
    }
    // Logs the text that fails to parse as a number, so a failure names the bad field.
    const auto number = [&](const char *text, uint64_t &value) {
        if (ReadHexNumber(text, value)) {
            return true;
        }
        m_Reporter.Log(loader, kSeverityError, __LINE__, kInvalidNumberLine, text);
        return false;
    };
    // The start is parsed first; when it fails, the size is never read.
    return number(partition.startAddress, start) && number(partition.size, length);
}

int PartitionStage::CleanPartition(LoaderBase *loader) {
    // The first failure stops the erase. With no qualifying entry the result is 0, even with no
    // loader.
    for (const Descriptor &partition : m_ImageInfo.Parser().partitions) {
        // Only entries that have a file and a start address, are neither RPMB nor command entries,
        // and carry 'w' or 'b' are erased.
        if (partition.file[0] == '\0' || Contains(partition.name, kRpmbPart) ||
            IsCommandName(partition.name) || partition.startAddress[0] == '\0' ||
            (!HasLetter(partition.ops, 'w') && !HasLetter(partition.ops, 'b'))) {
            continue;
        }
        if (!loader || loader->CleanFlash(partition) != 0) {
            // With no loader the first qualifying entry fails and is reported on port 0, as an
            // error code followed by the failed state.
            m_Reporter.HandleError(loader ? loader->GetPortNumber() : 0, FlashDevice::kErrorCleanPartition);
            return kResultCleanFailed;
        }
    }
    return 0;
}

int PartitionStage::RestoreOne(LoaderBase *loader, const Descriptor &partition) {
    // The loader is used without a null check; RestoreReserveParameters checks it before calling.
    const char *backup = partition.backupPath;
    // Device records read back through the record uploads go back the same way.
    if (StartsWith(partition.name, kRpmbImei)) {
        // A 30-byte backup is sent back as two IMEIs, any other length as one.
        return loader->USBDownloadIMEIData(ImageInfo::GetFileLength(backup) == kTwoImeiFileLength, backup);
    }
    if (StartsWith(partition.name, kRpmbCkdata)) {
        return loader->USBDownloadCkdata(backup);
    }
    if (StartsWith(partition.name, kRpmbOemKey)) {
        return loader->USBDownloadKeyBox(backup);
    }
    // Any other partition is flashed back as a backup image of the backup file's own length.
    return loader->Flash(partition, kKindBackup, ImageInfo::GetFileLength(backup));
}

bool PartitionStage::RestoreReserveParameters(LoaderBase *loader) {
    // Only entries that still carry 'b' are restored. A 'd' entry whose backup was blank has had
    // its 'b' turned into 'w'.
    for (const Descriptor &partition : m_ImageInfo.Parser().partitions) {
        if (!HasLetter(partition.ops, 'b')) {
            continue;
        }
        // A missing backup file stops the whole restore, and the entries after it are not
        // restored.
        if (!IsRegularFile(partition.backupPath)) {
            m_Reporter.Log(loader, kSeverityWarning, __LINE__,
                           "RestoreReserveParameters: Failed to restore %s , not found in PC",
                           partition.backupPath);
            return false;
        }
        // With no loader the first 'b' entry fails.
        if (!loader || RestoreOne(loader, partition) != 0) {
            m_Reporter.Log(loader, kSeverityWarning, __LINE__,
                           "RestoreReserveParameters: Failed to flash %s to phone.", partition.backupPath);
            return false;
        }
        m_Reporter.Log(loader, kSeverityInfo, __LINE__, "RestoreReserveParameters: Success to restore %s.",
                       partition.backupPath);
        Pause(kStepPauseMs);
    }
    return true;
}

int PartitionStage::ProcessXMLScriptCommand(LoaderBase *loader) {
    m_Reporter.Log(loader, kSeverityInfo, __LINE__, "Process Command ...");
    // Commands are sent in profile order, and the first failing one stops the rest.
    for (const Descriptor &partition : m_ImageInfo.Parser().partitions) {
        if (!IsCommandName(partition.name)) {
            continue;
        }
        // A 60-character name and a 40-character file give a 101-character command, which is over
        // the limit and never sent.
        const std::string command = std::string(partition.name) + " " + partition.file;
        // The command buffer holds 99 characters: a longer command is not sent.
        if (command.size() >= kCommandBufferSize) {
            m_Reporter.Log(loader, kSeverityInfo, __LINE__, "Command: <%s>  failed.", command.c_str());
            return kResultCommandTooLong;
        }
        // With no loader the result is the loader's port-failed code.
        const int result = loader ? loader->USBDirCmd(command.c_str()) : LoaderBase::kPortFailed;
        if (result != 0) {
            m_Reporter.Log(loader, kSeverityInfo, __LINE__, "Command: <%s>  failed.", command.c_str());
            return result;
        }
        m_Reporter.Log(loader, kSeverityInfo, __LINE__, "Command: <%s>  finished.", command.c_str());
    }
    return 0;
}

int PartitionStage::WritePartition(LoaderBase *loader, Descriptor &partition, uint64_t size) {
    // A ramdisk file is swapped for its raw image name and sent as raw. Any other file is sparse
    // when the sparse check says so, otherwise of unknown kind.
    int kind = kKindUnknown;
    if (Contains(partition.file, kRamdiskPart)) {
        // A raw name that SetField refuses stops the write before anything is sent.
        if (!partition.SetField(Field::File, SparseConversion::RawImageName(partition.file))) {
            m_Reporter.Log(loader, kSeverityError, __LINE__, "Partion: <%s> at %s failed.", partition.name,
                           partition.startAddress);
            return kResultBadBackupName;
        }
        kind = kKindRaw;
    } else if (SparseConversion::IsSparse(partition.file) != 0) {
        kind = kKindSparse;
    }
    m_Reporter.Log(loader, kSeverityInfo, __LINE__, "Partion: <%s> path is \"%s\" ", partition.name,
                   partition.file);
    // The size is passed to the loader as it is, and the loader decides what to do with it.
    const int result = loader ? loader->Flash(partition, kind, size) : LoaderBase::kPortFailed;
    if (result == 0) {
        // A loader that writes by name (fastboot) takes any start text.
        if (uint64_t start = 0; ReadHexNumber(partition.startAddress, start)) {
            m_Reporter.Log(loader, kSeverityInfo, __LINE__, "Partion: <%s> at 0x%x finished.", partition.name,
                           static_cast<unsigned>(start));
        } else {
            m_Reporter.Log(loader, kSeverityInfo, __LINE__, "Partion: <%s> at %s finished.", partition.name,
                           partition.startAddress);
        }
        // The pause follows only a successful write.
        Pause(kStepPauseMs);
    } else {
        m_Reporter.Log(loader, kSeverityError, __LINE__, "Partion: <%s> at %s failed.", partition.name,
                       partition.startAddress);
    }
    return result;
}

// The dated backup name is stored in the entry, replacing any path the backup step set there.
int PartitionStage::ReadPartition(LoaderBase *loader, Descriptor &partition) {
    // The dated name is made from the partition's name in the image folder.
    if (!IsSafeFileName(partition.name) ||
        !partition.SetField(Field::BackupPath, LocalDatedName(partition.name))) {
        m_Reporter.Log(loader, kSeverityError, __LINE__, "ReadPartion: <%s> at %s failed.", partition.name,
                       partition.startAddress);
        return kResultBadBackupName;
    }
    uint64_t start = 0;
    uint64_t length = 0;
    // A bad start or size returns before anything is read.
    if (!ReadBackRange(loader, partition, start, length)) {
        m_Reporter.Log(loader, kSeverityError, __LINE__, "ReadPartion: <%s> at %s failed.", partition.name,
                       partition.startAddress);
        return kResultBadNumber;
    }
    // With no loader the result is the loader's port-failed code.
    const int result = loader ? loader->Capture(partition, length, 0) : LoaderBase::kPortFailed;
    const unsigned address = static_cast<unsigned>(start);
    if (result == 0) {
        m_Reporter.Log(loader, kSeverityInfo, __LINE__, "ReadPartion: <%s> at 0x%x finished.", partition.name,
                       address);
    } else if (result == kBlankReadBack) {
        // A blank read is logged as an error, yet it still counts as finished and returns the
        // blank code. ProcessXMLScriptFileEx accepts that code as success.
        m_Reporter.Log(loader, kSeverityError, __LINE__, "ReadPartion: <%s> at %s empty read.",
                       partition.name, partition.startAddress);
        m_Reporter.Log(loader, kSeverityInfo, __LINE__, "ReadPartion: <%s> at 0x%x finished.", partition.name,
                       address);
    } else {
        m_Reporter.Log(loader, kSeverityError, __LINE__, "ReadPartion: <%s> at %s failed.", partition.name,
                       partition.startAddress);
        return result;
    }
    Pause(kStepPauseMs);
    return result;
}

int PartitionStage::ProcessXMLScriptFileEx(LoaderBase *loader) {
    m_Reporter.Log(loader, kSeverityInfo, __LINE__, "Process eMMC image ...");
    int result = 0;
    for (Descriptor &partition : m_ImageInfo.Parser().partitions) {
        // Entries with no file, RPMB entries and command entries are left to other steps.
        if (partition.file[0] == '\0' || Contains(partition.name, kRpmbPart) ||
            IsCommandName(partition.name)) {
            continue;
        }
        // The write sends the file's own length and only logs this size, so
        // the write refuses none; a read-back reads its size itself.
        uint64_t size = 0;
        // A size that does not parse leaves 0 and is not an error here.
        ReadHexNumber(partition.size, size);
        // The letters are copied before the steps edit the entry through SetField. The ops "wr"
        // write the partition and then read it back.
        const std::string letters = partition.ops;
        for (const char letter : letters) {
            if (letter == 'w') {
                result = WritePartition(loader, partition, size);
            } else if (letter == 'r') {
                result = ReadPartition(loader, partition);
            } else {
                continue;
            }
            // Any result other than 0 or a blank read stops the step. The return value is the last
            // step's result, which can be the blank code.
            if (result != 0 && result != kBlankReadBack) {
                return result;
            }
        }
    }
    return result;
}

int PartitionStage::WriteRpmb(LoaderBase *loader, const Descriptor &partition) {
    // A quote anywhere in the file text makes it an inline value instead of a path.
    const bool quoted = Contains(partition.file, "\"");
    const QuotedValue value(partition.file);
    if (quoted) {
        // The value itself may be a secret: only its length is logged.
        char shown[48];
        std::snprintf(shown, sizeof shown, "<value, %zu bytes>", value.length);
        m_Reporter.Log(loader, kSeverityInfo, __LINE__, "Partion: <%s> path is %s ", partition.name, shown);
    } else {
        m_Reporter.Log(loader, kSeverityInfo, __LINE__, "Partion: <%s> path is %s ", partition.name,
                       partition.file);
    }
    int result;
    // Names are matched by prefix. The rpmb_key step sends no data of its own, and the loader is
    // never checked for null here because the caller does that.
    if (StartsWith(partition.name, kRpmbKey)) {
        result = loader->USBDownloadRpmbKey();
    } else if (StartsWith(partition.name, kRpmbImei)) {
        // An inline IMEI is always sent with the two-IMEI flag cleared. For a file, the flag is
        // set only when its length is 30 bytes.
        result = quoted ? loader->USBDownloadIMEIData(value.Data(), false)
                        : loader->USBDownloadIMEIData(
                              ImageInfo::GetFileLength(partition.file) == kTwoImeiFileLength, partition.file);
    } else if (StartsWith(partition.name, kRpmbCkdata)) {
        result =
            quoted ? loader->USBDownloadCkdata(value.Data(), 0) : loader->USBDownloadCkdata(partition.file);
    } else if (StartsWith(partition.name, kRpmbOemKey)) {
        result =
            quoted ? loader->USBDownloadKeyBox(value.Data(), 0) : loader->USBDownloadKeyBox(partition.file);
    } else {
        m_Reporter.Log(loader, kSeverityInfo, __LINE__, "Partion: <%s> at rpmb skipped.", partition.name);
        // The skip value is the smallest int, which no loader call here is assumed to return, so
        // the caller can tell that nothing ran.
        return kStepSkipped;
    }
    if (result == 0) {
        m_Reporter.Log(loader, kSeverityInfo, __LINE__, "Partion: <%s> at rpmb finished.", partition.name);
        Pause(kStepPauseMs);
    } else {
        m_Reporter.Log(loader, kSeverityError, __LINE__, "Partion: <%s> at rpmb failed.", partition.name);
    }
    return result;
}

int PartitionStage::ReadRpmb(LoaderBase *loader, Descriptor &partition) {
    // Reads go to a dated file named after the partition, so the same unsafe-name check as
    // ReadPartition applies.
    if (!IsSafeFileName(partition.name) ||
        !partition.SetField(Field::BackupPath, LocalDatedName(partition.name))) {
        m_Reporter.Log(loader, kSeverityError, __LINE__, "Partion: Read <%s> at rpmb failed.",
                       partition.name);
        return kResultBadBackupName;
    }
    m_Reporter.Log(loader, kSeverityInfo, __LINE__, "Partion: Read <%s> path is %s ", partition.name,
                   partition.backupPath);
    int result;
    if (StartsWith(partition.name, kRpmbImei)) {
        // The IMEI upload always passes true for the two-IMEI flag.
        result = loader->USBUploadIMEIData(true, partition.backupPath);
    } else if (StartsWith(partition.name, kRpmbCkdata)) {
        result = loader->USBUploadCkdata(partition.backupPath);
    } else if (StartsWith(partition.name, kRpmbOemKey)) {
        result = loader->USBUploadKeyBox(partition.backupPath);
    } else {
        m_Reporter.Log(loader, kSeverityInfo, __LINE__, "Partion: Read <%s> at rpmb skipped.",
                       partition.name);
        return kStepSkipped;
    }
    if (result == 0) {
        m_Reporter.Log(loader, kSeverityInfo, __LINE__, "Partion: Read <%s> at rpmb finished.",
                       partition.name);
        Pause(kStepPauseMs);
    } else {
        m_Reporter.Log(loader, kSeverityError, __LINE__, "Partion: Read <%s> at rpmb failed.",
                       partition.name);
    }
    return result;
}

int PartitionStage::ProcessXMLScriptRpmbFileEx(LoaderBase *loader) {
    m_Reporter.Log(loader, kSeverityInfo, __LINE__, "Process RPMB image ...");
    int result = 0;
    for (Descriptor &partition : m_ImageInfo.Parser().partitions) {
        // Only RPMB entries that have a file are processed.
        if (!Contains(partition.name, kRpmbPart) || partition.file[0] == '\0') {
            continue;
        }
        const std::string letters = partition.ops;
        for (const char letter : letters) {
            if (letter != 'w' && letter != 'r') {
                continue;
            }
            // With no loader the step fails only when an entry has a 'w' or 'r' letter.
            if (!loader) {
                return LoaderBase::kPortFailed;
            }
            const int step = letter == 'w' ? WriteRpmb(loader, partition) : ReadRpmb(loader, partition);
            // A skipped step leaves the result as it was, so an entry that names no record cannot
            // fail the stage.
            if (step == kStepSkipped) {
                continue;
            }
            result = step;
            if (result != 0) {
                return result;
            }
        }
    }
    return result;
}

int PartitionStage::ProcessXMLScriptFilePost(LoaderBase *loader) {
    // Auto close is handled before reset. With both digits present, the result is reset's, so a
    // failed auto close is logged but not returned. An empty action returns 0.
    const std::string action = m_ImageInfo.GetPostAction();
    int result = 0;
    if (action.find(kAutoCloseDigit) != std::string::npos) {
        result = loader ? loader->USBTargetAutoClose() : LoaderBase::kPortFailed;
        if (result != 0) {
            m_Reporter.Log(loader, kSeverityWarning, __LINE__, "Set USBTargetAutoClose... Failed.");
        } else {
            m_Reporter.Log(loader, kSeverityInfo, __LINE__, "Set USBTargetAutoClose... OK.");
        }
    }
    if (action.find(kResetDigit) != std::string::npos) {
        result = loader ? loader->USBTargetReset() : LoaderBase::kPortFailed;
        if (result != 0) {
            m_Reporter.Log(loader, kSeverityWarning, __LINE__, "Set USBTargetReset... Failed.");
        } else {
            m_Reporter.Log(loader, kSeverityInfo, __LINE__, "Set USBTargetReset... OK.");
        }
    }
    return result;
}

int PartitionStage::ProcessXMLScriptFile_Simple(LoaderBase *loader, const std::string &profile) {
    FlashXmlParser &parser = m_ImageInfo.Parser();
    // A profile that does not load stops the step before anything is sent.
    if (parser.LoadUsbDownloadXML_Simple(profile, false) != FlashXmlParser::kLoaded) {
        m_Reporter.Log(loader, kSeverityWarning, __LINE__, "ProcessXMLScriptFile_Simple: Load xml failed.");
        return kResultProfileNotLoaded;
    }
    // Every loaded entry is flashed in order, whatever its ops letters, with a size of 0 and a 500
    // ms pause after each one.
    for (Descriptor &partition : parser.partitions) {
        int kind = kKindUnknown;
        if (Contains(partition.file, kRamdiskPart)) {
            if (!partition.SetField(Field::File, SparseConversion::RawImageName(partition.file))) {
                m_Reporter.Log(loader, kSeverityError, __LINE__, "Image downloading failed.");
                return kResultBadBackupName;
            }
            kind = kKindRaw;
        } else {
            // Any matching prefix sets sparse, and a name that matches none keeps the earlier
            // kind. A name such as system_a is sent as sparse.
            for (const char *name : kSparseNames) {
                kind = StartsWith(partition.name, name) ? kKindSparse : kind;
            }
        }
        // With no loader the first entry fails with the loader's port-failed code.
        const int result = loader ? loader->Flash(partition, kind, 0) : LoaderBase::kPortFailed;
        if (result != 0) {
            m_Reporter.Log(loader, kSeverityError, __LINE__, "Image downloading failed.");
            return result;
        }
        m_Reporter.Log(loader, kSeverityInfo, __LINE__, "Partion: %s finished\n", partition.file);
        Pause(kSimplePauseMs);
    }
    return 0;
}

} // namespace kestrant
