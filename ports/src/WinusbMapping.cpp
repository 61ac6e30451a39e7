/*
 * Keeps the list of WinUSB port numbers with the device paths they belong to, and stores it as
 * "number:=path" lines in the mapping file of the state directory. Load fills the list from the
 * file, creating an empty file when there is none. NumberOf looks up or hands out numbers as
 * devices appear. Save writes the whole list back and empties it, so any later use needs another
 * Load. All three take the shared lock passed in at construction; PathOf does not take it and
 * relies on its caller.
 */
#include "WinusbMapping.h"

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

#include "halvex/PortManager.h"
#include "ostrel/ILogger.h"
#include "vrdn/platform/file.h"
#include "vrdn/platform/state_dir.h"

namespace halvex::detail {

namespace {

constexpr const char *kSource = "PortManager";
constexpr size_t kLineSize = 512;
constexpr mode_t kFileMode = 0600;

using File = vrdn::platform::FilePtr;

} // namespace

// "%d:=%s": a number 1..INT_MAX, ":=", a path of 1..255 non-blank characters.
bool WinusbMapping::ParseLine(const char *line, Record *record) {
    // errno is cleared so that an out-of-range number (ERANGE) can be told from a real one. The
    // INT_MAX test matters where long is wider than int.
    char *end = nullptr;
    errno = 0;
    const long number = std::strtol(line, &end, 10);
    if (end == line || errno != 0 || number < 1 || number > INT_MAX || end[0] != ':' || end[1] != '=') {
        return false;
    }
    const char *path = end + 2;
    // The path runs to the first blank or line end, and after it only the end of the text or a
    // line break may follow. So "3:=a b" is refused, while "3:=a\r\n" gives the path "a".
    const size_t length = std::strcspn(path, "\n\r \t");
    const char *rest = path + length;
    if (length == 0 || length > PortManager::kMaxPath || (*rest && *rest != '\n' && *rest != '\r')) {
        return false;
    }
    record->number = static_cast<int>(number);
    record->path.assign(path, length);
    return true;
}

std::optional<std::string> WinusbMapping::PathOf(int number) const {
    const auto found = std::find_if(m_records.begin(), m_records.end(),
                                    [number](const Record &record) { return record.number == number; });
    return found == m_records.end() ? std::nullopt : std::optional<std::string>(found->path);
}

unsigned WinusbMapping::NumberOf(const char *path) {
    std::lock_guard lock(m_lock);
    if (!path) {
        return 0;
    }
    const std::string text(path, strnlen(path, PortManager::kMaxPath));
    // last == 0 is excluded so that last - 1 cannot wrap. A text with fewer than two '#'
    // characters gives 0.
    const size_t last = text.rfind('#');
    const size_t before =
        (last == std::string::npos || last == 0) ? std::string::npos : text.rfind('#', last - 1);
    if (before == std::string::npos) {
        return 0; // not a device path
    }
    // The instance segment with the '#' behind it, so "#loc_1-2" never
    // matches "#loc_1-2.3#".
    const std::string segment = text.substr(before, last - before + 1);
    for (auto &record : m_records) {
        if (record.path.find(segment) != std::string::npos) {
            record.path = text;
            return static_cast<unsigned>(record.number);
        }
    }
    // A path not seen before gets one more than the highest number in the list: 1 for an empty
    // list, and 6 after numbers 2 and 5. Gaps are never reused.
    int highest = 0;
    for (const auto &record : m_records) {
        highest = std::max(highest, record.number);
    }
    // No higher number fits in an int, so 0 is returned and nothing is added.
    if (highest == INT_MAX) {
        return 0;
    }
    m_records.push_back({highest + 1, text});
    return static_cast<unsigned>(highest + 1);
}

bool WinusbMapping::CreateEmpty(const std::string &file) const {
    // O_EXCL makes the open fail if the file has appeared since the access check. A state
    // directory that cannot be made takes the same error path.
    const int fd = vrdn::platform::EnsureStateDirectory()
                       ? open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kFileMode)
                       : -1;
    if (fd < 0) {
        LogLine(m_logger, Severity::Error, kSource, "[PortNA]PortManager->Failed to creat mapping file.\n");
        return false;
    }
    close(fd);
    return true;
}

bool WinusbMapping::Load() {
    std::lock_guard lock(m_lock);
    // The list is emptied first, so a failed load leaves no stale records.
    m_records.clear();
    const std::string file = vrdn::platform::UsbMappingFilePath();
    if (access(file.c_str(), F_OK) != 0) {
        return CreateEmpty(file);
    }
    // Only a regular file of its own: a planted link is not followed.
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    struct stat st {};
    const bool regular = fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // Once fdopen succeeds, the FILE owns fd. When fdopen is not called or fails, fd is closed by
    // hand below.
    File in(regular ? fdopen(fd, "r") : nullptr);
    if (!in) {
        if (fd >= 0) {
            close(fd);
        }
        LogLine(m_logger, Severity::Error, kSource, "[PortNA]PortManager->Failed to open mapping file.\n");
        return false;
    }
    char line[kLineSize];
    Record record;
    // Reading stops at the first line that does not parse. That line and every line after it are
    // dropped, and the load still reports success.
    while (std::fgets(line, sizeof(line), in.get()) && ParseLine(line, &record)) {
        m_records.push_back(record);
    }
    return true;
}

bool WinusbMapping::Save() {
    std::lock_guard lock(m_lock);
    // Moving the records out and then clearing leaves the list empty, whatever the moved-from
    // vector holds. The list stays empty even when the file cannot be replaced.
    const std::vector<Record> records = std::move(m_records);
    m_records.clear();
    std::string text;
    for (const auto &record : records) {
        // 16 characters hold the longest prefix, "2147483647:=", with its terminator.
        char number[16];
        std::snprintf(number, sizeof number, "%d:=", record.number);
        text += number + record.path + "\n";
    }
    // The old file stays whole unless the new one is complete; a record
    // counts as written only once the new file has taken its place.
    const bool replaced = vrdn::platform::EnsureStateDirectory() &&
                          vrdn::platform::ReplaceFile(vrdn::platform::UsbMappingFilePath(), text, kFileMode);
    ILogger *logger = m_logger;
    if (!replaced) {
        LogLine(logger, Severity::Error, kSource, "[PortNA]PortManager->Failed to open mapping file.\n");
        return false;
    }
    for (const auto &record : records) {
        LogLine(logger, Severity::Info, kSource,
                "[PortNA]PortManager->Success to update mapping file. Port:%d on %s.", record.number,
                record.path.c_str());
    }
    return true;
}

} // namespace halvex::detail
