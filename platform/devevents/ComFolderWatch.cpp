/*
 * Turns inotify events on the COM folder into port arrival and removal events. Start opens a
 * non-blocking inotify descriptor, tries to watch the folder and records entries already there.
 * Drain then reads queued events, or retries the watch while the folder is missing. The caller's
 * announced set persists across calls and holds one name per present port, so each arrival and
 * removal is reported once.
 */
#include "ComFolderWatch.h"

#include <cerrno>
#include <dirent.h>
#include <memory>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vrdn/platform/com_namespace.h"

namespace vrdn::platform::detail {

namespace {

constexpr uint32_t kWatchMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr size_t kEventBuffer = 16 * 1024;

bool IsEntryName(const std::string &name) {
    const int number = ComNamespace::ParseName(name);
    // The round trip rejects names that parse but are not spelled exactly as NameOf writes them.
    return number != 0 && ComNamespace::NameOf(number) == name;
}

bool IsCharDevice(const std::string &entry) {
    const auto device = ComNamespace::FollowLinks(entry);
    struct stat st {};
    return device && stat(device->c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

} // namespace

ComFolderWatch::~ComFolderWatch() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

bool ComFolderWatch::Start(const std::string &folder, std::set<std::string> &present) {
    folder_ = folder;
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        return false;
    }
    // A missing folder is not a failure here: watch_ stays -1 and later Drain calls retry.
    TryWatch(nullptr, present);
    return true;
}

// Adds the watch; the entries found are announced when out is given (the
// folder appeared after the start) and only remembered otherwise.
bool ComFolderWatch::TryWatch(std::vector<DeviceEvent> *out, std::set<std::string> &announced) {
    // The watch is added before the folder is listed, so an entry created in between still
    // produces an event, and the announced set drops the duplicate.
    watch_ = inotify_add_watch(fd_, folder_.c_str(), kWatchMask);
    if (watch_ < 0) {
        return false;
    }
    std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(folder_.c_str()), closedir);
    if (dir) {
        while (const dirent *item = readdir(dir.get())) {
            const std::string name = item->d_name;
            if (!IsEntryName(name) || !IsCharDevice(folder_ + "/" + name)) {
                continue;
            }
            if (announced.insert(name).second && out) {
                out->push_back({DeviceEvent::Kind::PortArrival, name});
            }
        }
    }
    return true;
}

void ComFolderWatch::Drain(std::vector<DeviceEvent> &out, std::set<std::string> &announced) {
    if (fd_ < 0) {
        return;
    }
    if (watch_ < 0) {
        TryWatch(&out, announced);
        return;
    }
    alignas(inotify_event) char buffer[kEventBuffer];
    for (;;) {
        // The descriptor is non-blocking, so the loop ends once the queue is empty and read fails.
        const ssize_t length = read(fd_, buffer, sizeof(buffer));
        if (length <= 0) {
            return;
        }
        for (ssize_t at = 0; at < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // Each record is the fixed header plus len bytes of name, so the next record starts
            // there.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
                // The folder went away: its entries are gone with it.
                inotify_rm_watch(fd_, watch_);
                watch_ = -1;
                for (auto it = announced.begin(); it != announced.end();) {
                    if (IsEntryName(*it)) {
                        out.push_back({DeviceEvent::Kind::PortRemoval, *it});
                        it = announced.erase(it);
                    } else {
                        ++it;
                    }
                }
                return;
            }
            if (event->len == 0) {
                continue;
            }
            const std::string name = event->name;
            if (!IsEntryName(name)) {
                continue;
            }
            if (event->mask & (IN_CREATE | IN_MOVED_TO)) {
                // An arrival needs a character device behind the entry. A removal is matched only
                // against announced names, since the entry is already gone.
                if (IsCharDevice(folder_ + "/" + name) && announced.insert(name).second) {
                    out.push_back({DeviceEvent::Kind::PortArrival, name});
                }
            } else if (event->mask & (IN_DELETE | IN_MOVED_FROM)) {
                if (announced.erase(name) > 0) {
                    out.push_back({DeviceEvent::Kind::PortRemoval, name});
                }
            }
        }
    }
}

} // namespace vrdn::platform::detail
