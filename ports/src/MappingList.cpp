/*
 * Keeps the WinUSB mapping list: numbers paired with device paths, held in one process-wide list
 * and stored in a state file as "<number>:=<path>" lines. GetWinusbList clears the list and
 * reloads it from the file, creating an empty file if none exists. GetMappingNum finds or assigns
 * the number for a device path in memory. UpdateWinusbList writes the list to a temporary file,
 * renames it over the old one and empties the list on every path. All three hold the port-manager
 * lock.
 */
#include "MappingList.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "LibraryState.h"
#include "halvex/PortManager.h"
#include "ostrel/ILogger.h"
#include "vrdn/platform/state_dir.h"

using halvex::detail::Library;
using halvex::detail::LogLine;
using halvex::detail::Mapping;

namespace halvex::detail {

// Linear search: with duplicate numbers the first record wins, and nullopt is returned when none
// matches.
std::optional<std::string> MappingList::PathOf(int number) const {
    for (const auto &record : records_) {
        if (record.number == number) {
            return record.path;
        }
    }
    return std::nullopt;
}

MappingList &Mapping() {
    // A function-local static, built on first use.
    static MappingList list;
    return list;
}

} // namespace halvex::detail

namespace {

constexpr const char *kSource = "PortManager";
constexpr size_t kLineSize = 512;
constexpr mode_t kFileMode = 0600;

struct FileCloser {
    void operator()(FILE *file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// "%d:=%s": a number 1..INT_MAX, ":=", a path of 1..255 non-blank characters.
bool ParseLine(const char *line, halvex::detail::MappingList::Record *record) {
    char *end = nullptr;
    errno = 0;
    const long number = std::strtol(line, &end, 10);
    // Rejects a line with no digits, overflow, a number outside 1..INT_MAX or anything but ":="
    // straight after the digits. For example, "3:=/dev/x" passes, while " 0:=x" and "3=x" fail.
    if (end == line || errno != 0 || number < 1 || number > INT_MAX || end[0] != ':' || end[1] != '=') {
        return false;
    }
    const char *path = end + 2;
    size_t length = 0;
    // The path ends at the first blank, line break or NUL.
    while (path[length] && path[length] != '\n' && path[length] != '\r' && path[length] != ' ' &&
           path[length] != '\t') {
        ++length;
    }
    const char *rest = path + length;
    // Only a line end may follow the path, so "2:=a b" is rejected, as is a path longer than
    // kMaxPath.
    if (length == 0 || length > PortManager::kMaxPath || (*rest && *rest != '\n' && *rest != '\r')) {
        return false;
    }
    record->number = static_cast<int>(number);
    record->path.assign(path, length);
    return true;
}

} // namespace

unsigned PortManager::GetMappingNum(const char *path) {
    std::lock_guard lock(Library().portManagerLock);
    if (!path) {
        return 0;
    }
    // Reads at most kMaxPath characters of the caller's path, so an unterminated buffer longer
    // than that is not read past.
    const std::string text(path, strnlen(path, kMaxPath));
    const size_t last = text.rfind('#');
    // before is the second-to-last '#'. In "usb#vid_1#loc_1-2#guid", last is 17 and before is 9,
    // giving the segment "#loc_1-2#". A path with fewer than two '#' gets 0.
    const size_t before =
        (last == std::string::npos || last == 0) ? std::string::npos : text.rfind('#', last - 1);
    if (before == std::string::npos) {
        return 0; // not a device path
    }
    // The instance segment with the '#' behind it, so "#loc_1-2" never
    // matches "#loc_1-2.3#".
    const std::string segment = text.substr(before, last - before + 1);
    auto &records = Mapping().Records();
    for (auto &record : records) {
        if (record.path.find(segment) != std::string::npos) {
            // A matching record keeps its number, but its path is replaced by the caller's full
            // text.
            record.path = text;
            return static_cast<unsigned>(record.number);
        }
    }
    // A new path gets one more than the highest number in use: with records 1 and 4 it gets 5, and
    // numbers freed in between are not reused. At INT_MAX no number is left and 0 is returned.
    int highest = 0;
    for (const auto &record : records) {
        highest = std::max(highest, record.number);
    }
    if (highest == INT_MAX) {
        return 0;
    }
    records.push_back({highest + 1, text});
    return static_cast<unsigned>(highest + 1);
}

bool PortManager::GetWinusbList() {
    std::lock_guard lock(Library().portManagerLock);
    ILogger *logger = Library().logger;
    auto &records = Mapping().Records();
    // Cleared first, so a failed or empty file leaves an empty list.
    records.clear();
    const std::string file = vrdn::platform::UsbMappingFilePath();
    if (access(file.c_str(), F_OK) != 0) {
        // If there is no file, one is created empty, exclusively, not through a link and with mode
        // 0600; the list stays empty.
        const int fd =
            vrdn::platform::EnsureStateDirectory()
                ? open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kFileMode)
                : -1;
        if (fd < 0) {
            LogLine(logger, Severity::Error, kSource, "[PortNA]PortManager->Failed to creat mapping file.\n");
            return false;
        }
        close(fd);
        return true;
    }
    // Only a regular file of its own: a planted link is not followed.
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    struct stat st {};
    // fdopen is used only for a regular file; a directory, a device or a failed open takes the
    // error path, closing any open descriptor.
    const bool regular = fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    File in(regular ? fdopen(fd, "r") : nullptr);
    if (!in) {
        if (fd >= 0) {
            close(fd);
        }
        LogLine(logger, Severity::Error, kSource, "[PortNA]PortManager->Failed to open mapping file.\n");
        return false;
    }
    char line[kLineSize];
    while (std::fgets(line, sizeof(line), in.get())) {
        halvex::detail::MappingList::Record record;
        if (!ParseLine(line, &record)) {
            // Reading stops at the first malformed line, and the records before it are kept.
            break;
        }
        records.push_back(std::move(record));
    }
    return true;
}

bool PortManager::UpdateWinusbList() {
    std::lock_guard lock(Library().portManagerLock);
    ILogger *logger = Library().logger;
    auto &records = Mapping().Records();
    const std::string file = vrdn::platform::UsbMappingFilePath();
    // mkstemp replaces XXXXXX with a unique suffix and creates the file with mode 0600 beside the
    // real one, so rename can swap it in.
    std::string temp = file + ".XXXXXX";
    const int fd = vrdn::platform::EnsureStateDirectory() ? mkstemp(temp.data()) : -1;
    File out(fd >= 0 ? fdopen(fd, "w") : nullptr);
    if (!out) {
        if (fd >= 0) {
            close(fd);
            unlink(temp.c_str());
        }
        records.clear();
        LogLine(logger, Severity::Error, kSource, "[PortNA]PortManager->Failed to open mapping file.\n");
        return false;
    }
    for (const auto &record : records) {
        // A failed line is logged and the remaining records are still written.
        if (std::fprintf(out.get(), "%d:=%s\n", record.number, record.path.c_str()) < 0) {
            LogLine(logger, Severity::Error, kSource,
                    "[PortNA]PortManager->Failed to write mapping file. Port: %s.", record.path.c_str());
        } else {
            LogLine(logger, Severity::Info, kSource,
                    "[PortNA]PortManager->Success to update mapping file. Port:%d on %s.", record.number,
                    record.path.c_str());
        }
    }
    records.clear();
    // The old file stays whole unless the new one is complete.
    const bool flushed = std::fflush(out.get()) == 0 && fsync(fileno(out.get())) == 0;
    // release hands the FILE to fclose here, so the unique_ptr does not close it a second time.
    const bool closed = std::fclose(out.release()) == 0;
    // rename replaces the old file in one step; on any failure the temporary file is removed and
    // the old file is left as it was.
    if (!flushed || !closed || std::rename(temp.c_str(), file.c_str()) != 0) {
        unlink(temp.c_str());
        LogLine(logger, Severity::Error, kSource, "[PortNA]PortManager->Failed to open mapping file.\n");
        return false;
    }
    return true;
}
