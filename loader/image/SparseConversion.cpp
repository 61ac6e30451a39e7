/*
 * Turns a sparse image into a raw one by running the outside simg2img tool, and skips the work
 * when a stamp file shows the existing raw image came from this very source. Convert first
 * requires the source to lie inside the image folder and refuses when the raw image, the tool log
 * or the stamp name is held by anything but a regular file. It reuses an existing raw image only
 * if its stamp is current. Otherwise it finds the tool, empties its log and runs it under a time
 * limit. A failed or timed-out run deletes the partial raw image. Success writes a fresh stamp
 * holding the source's modification time as two signed 32-bit words.
 */
#include "SparseConversion.h"

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "FileChecks.h"
#include "ImagePreparation.h"
#include "LibraryContext.h"
#include "LibraryLog.h"
#include "vrdn/formats/SparseImage.h"
#include "vrdn/platform/clock.h"
#include "vrdn/platform/process.h"

namespace kestrant {

namespace {

constexpr const char *kToolName = "simg2img";
constexpr const char *kStampSuffix = ".ts";
constexpr const char *kToolLogSuffix = ".log";
constexpr uint32_t kToolLimitMs = 300000;
constexpr mode_t kToolLogMode = 0644;
constexpr int64_t kFileTimeUnitsPerSecond = 10000000;
constexpr int64_t kNanosecondsPerUnit = 100;
constexpr uint64_t kFileTimeEpochOffset = 116444736000000000ull;
// A usable tool is a regular, non-empty file that this process may execute.
bool IsUsableTool(const std::string &path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
           ::access(path.c_str(), X_OK) == 0;
}

bool ModificationTime(const std::string &path, uint64_t &fileTime) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return false;
    }
    fileTime = SparseConversion::FileTimeOf(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    return true;
}

// The stamp's two words as the system writes them: signed 32-bit halves.
long HighWord(uint64_t fileTime) { return static_cast<int32_t>(static_cast<uint32_t>(fileTime >> 32)); }
// Each half is reinterpreted as signed. For example, fileTime 0x0000000180000000 gives high 1 and
// low -2147483648.
long LowWord(uint64_t fileTime) { return static_cast<int32_t>(static_cast<uint32_t>(fileTime)); }

// The files made beside a source are opened without following links: a link
// planted in the image folder must not lead a write to a file outside it.
// A name held by anything but a regular file is refused.
constexpr int kBesideFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// A descriptor of a regular file opened with flags, or -1.
int OpenBeside(const std::string &path, int flags, mode_t mode = 0) {
    // O_NOFOLLOW refuses a symlink as the last path part. O_NONBLOCK keeps the open from hanging
    // on a FIFO before the regular-file check below can reject it.
    const int fd = ::open(path.c_str(), flags | kBesideFlags, mode);
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The tool's log is ours to create: 0644, emptied for this run.
bool PrepareToolLog(const std::string &path) {
    const int fd = OpenBeside(path, O_WRONLY | O_CREAT, kToolLogMode);
    if (fd < 0) {
        return false;
    }
    // fchmod is needed because the create mode applies only to a newly created file and is reduced
    // by the umask. An existing log is also forced to 0644.
    const bool ok = ::ftruncate(fd, 0) == 0 && ::fchmod(fd, kToolLogMode) == 0;
    return ::close(fd) == 0 && ok;
}

// The stamp as a stream: mode "r" or "w"; null when it cannot be had.
std::FILE *OpenStamp(const std::string &path, const char *mode) {
    const bool write = mode[0] == 'w';
    // The stamp is emptied with ftruncate after the regular-file check rather than with O_TRUNC.
    // This way, a name held by something else is never truncated.
    const int fd = OpenBeside(path, write ? O_WRONLY | O_CREAT : O_RDONLY, 0644);
    if (fd < 0) {
        return nullptr;
    }
    if (write && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return nullptr;
    }
    // On success the stream owns the descriptor, and fclose closes it. Only a failed fdopen needs
    // the explicit close.
    std::FILE *file = ::fdopen(fd, mode);
    if (!file) {
        ::close(fd);
    }
    return file;
}

uint64_t LengthOf(const std::string &path) {
    struct stat info {};
    // Missing or non-regular files count as length 0, which Convert treats as a failed conversion.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size)
                                                                     : 0;
}

void RemoveFile(const std::string &path) {
    std::error_code error;
    // The error_code overload keeps a missing file, or one that cannot be removed, from throwing.
    std::filesystem::remove(path, error);
}

} // namespace

uint64_t SparseConversion::FileTimeOf(int64_t seconds, int64_t nanoseconds) {
    // Seconds become 100 ns units, and the nanoseconds are cut to whole units. FileTimeOf(1, 550)
    // gives 10000000 + 5 = 10000005, plus the offset that moves the count to the 1601 base.
    return static_cast<uint64_t>(seconds * kFileTimeUnitsPerSecond + nanoseconds / kNanosecondsPerUnit) +
           kFileTimeEpochOffset;
}

// The program folder first, then the context's other folders.
std::string SparseConversion::FindTool() const {
    const std::string folder = m_Context.ProgramFolder();
    if (!folder.empty() && IsUsableTool(folder + "/" + kToolName)) {
        return folder + "/" + kToolName;
    }
    for (const std::string &other : m_Context.ToolFolders()) {
        if (IsUsableTool(other + "/" + kToolName)) {
            return other + "/" + kToolName;
        }
    }
    // An empty path means no folder holds a usable tool. Convert then shows the missing-tool
    // message.
    return {};
}

bool SparseConversion::Convert(const std::string &sourceText, const std::string &partitionName) const {
    const std::string source = ForwardSlashes(sourceText);
    // Nothing beside a source outside the image folder is ever written or removed.
    if (!ImagePreparation::InsideImageFolder(m_Context, partitionName, source)) {
        return false;
    }
    const std::string raw = RawImageName(source);
    for (const std::string &beside : {raw, source + kToolLogSuffix, source + kStampSuffix}) {
        if (HeldByOtherThanFile(beside)) {
            m_Context.Log(kSeverityWarning, "GenerateRawFile: %s is not a regular file.", beside.c_str());
            m_Context.ShowError(kTextPreparationTitle, partitionName + " \"" + sourceText + "\" " +
                                                           m_Context.Captions().Text(kTextFileFailed));
            return false;
        }
    }
    // The stamp matters only when a raw image already exists. Without one, the tool always runs,
    // and a stale or unreadable stamp is simply overwritten afterwards.
    if (::access(raw.c_str(), F_OK) == 0) {
        const int stamp = CompareStamp(source);
        if (stamp == kStampUnreadable) {
            return false;
        }
        if (stamp == kStampCurrent) {
            return true;
        }
    }

    const std::string tool = FindTool();
    if (tool.empty()) {
        m_Context.ShowError(kTextPreparationTitle, m_Context.Captions().Text(kTextSimg2imgMissing));
        return false;
    }
    std::error_code error;
    // The tool gets absolute paths for the source and its output.
    const std::string absolute = std::filesystem::absolute(source, error).string();
    const std::string absoluteRaw = RawImageName(absolute);
    const std::string toolLog = absolute + kToolLogSuffix;
    // If the log cannot be prepared, the tool still runs, just without a log file.
    const bool logReady = PrepareToolLog(toolLog);
    const vrdn::platform::RunResult run =
        vrdn::platform::RunProgram(tool, {tool, absolute, absoluteRaw},
                                   std::chrono::milliseconds(vrdn::platform::ScaledMs(kToolLimitMs)),
                                   logReady ? toolLog : std::string());
    if (run.timedOut) {
        RemoveFile(absoluteRaw);
        m_Context.Log(kSeverityWarning, "GenerateRawFile: %s did not finish on %s.", tool.c_str(),
                      absolute.c_str());
        m_Context.ShowError(kTextPreparationTitle, m_Context.Captions().Text(kTextSimg2imgTimeout));
        return false;
    }
    // An empty raw image counts as failure even after a zero exit status.
    if (!run.started || run.exitStatus != 0 || LengthOf(absoluteRaw) == 0) {
        RemoveFile(absoluteRaw);
        m_Context.Log(kSeverityWarning, "GenerateRawFile: %s failed on %s (exit %d), see %s.", tool.c_str(),
                      absolute.c_str(), run.exitStatus, toolLog.c_str());
        m_Context.ShowError(kTextPreparationTitle, partitionName + " \"" + sourceText + "\" " +
                                                       m_Context.Captions().Text(kTextFileFailed));
        return false;
    }
    // The stamp is written only after a successful run, so the next call with an unchanged source
    // returns early.
    UpdateStamp(source);
    return true;
}

bool SparseConversion::GenerateRawFile(const std::string &source) const {
    const std::string path = ForwardSlashes(source);
    const size_t slash = path.rfind('/');
    // The file name after the last slash serves as the partition name. A path without a slash is
    // used whole.
    return Convert(source, slash == std::string::npos ? path : path.substr(slash + 1));
}

int SparseConversion::CompareStamp(const std::string &sourceText) {
    const std::string source = ForwardSlashes(sourceText);
    uint64_t fileTime = 0;
    if (!ModificationTime(source, fileTime)) {
        // A source whose modification time cannot be read counts as current. An existing raw image
        // is then kept.
        return kStampCurrent;
    }
    const std::string stampPath = source + kStampSuffix;
    if (HeldByOtherThanFile(stampPath)) {
        return kStampUnreadable;
    }
    std::FILE *stamp = OpenStamp(stampPath, "r");
    if (!stamp) {
        // A stamp that cannot be opened is treated as stale, so the image is converted again.
        return kStampStale;
    }
    long high = 0;
    long low = 0;
    // A stamp reads like "1:::-2147483648:::". Anything that does not yield two numbers makes the
    // stamp unreadable, and Convert then fails instead of reconverting.
    const int fields = std::fscanf(stamp, "%ld:::%ld:::", &high, &low);
    std::fclose(stamp);
    if (fields != 2) {
        return kStampUnreadable;
    }
    return high == HighWord(fileTime) && low == LowWord(fileTime) ? kStampCurrent : kStampStale;
}

int SparseConversion::UpdateStamp(const std::string &sourceText) {
    const std::string source = ForwardSlashes(sourceText);
    uint64_t fileTime = 0;
    if (!ModificationTime(source, fileTime)) {
        return -1;
    }
    std::FILE *stamp = OpenStamp(source + kStampSuffix, "w");
    if (!stamp) {
        return -1;
    }
    const int written = std::fprintf(stamp, "%ld:::%ld:::\n", HighWord(fileTime), LowWord(fileTime));
    return std::fclose(stamp) == 0 && written > 0 ? 0 : -1;
}

int SparseConversion::IsSparse(const std::string &path) {
    std::FILE *file = std::fopen(ForwardSlashes(path).c_str(), "rb");
    if (!file) {
        return -1;
    }
    uint8_t head[sizeof(vrdn::formats::kSparseMagic)] = {};
    const size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    // A file shorter than the magic is reported as unreadable (-1), not as "not sparse".
    if (got != sizeof head) {
        return -1;
    }
    return vrdn::formats::HasSparseMagic(head) ? 1 : 0;
}

} // namespace kestrant
