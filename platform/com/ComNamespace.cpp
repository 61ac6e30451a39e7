/*
 * Maps COM-style names to character devices through a folder of entries, taken from VRDN_COM_DIR
 * when set and non-empty, else kDefaultDirectory. ParseName and NameOf convert between names and
 * numbers, and FollowLinks walks symbolic links in its own loop. List and ListNamed walk the
 * folder with one udev context per pass. They describe each entry from, in order, the udev
 * property VRDN_DESCRIPTION, a sibling ".desc" file, the udev model properties, or
 * kDefaultDescription.
 */
#include "vrdn/platform/com_namespace.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "UdevHandle.h"

namespace vrdn::platform {

namespace {

constexpr const char *kDescriptionProperty = "VRDN_DESCRIPTION";
constexpr const char *kModelFromDatabase = "ID_MODEL_FROM_DATABASE";
constexpr const char *kModel = "ID_MODEL";
constexpr const char *kDescSuffix = ".desc";
constexpr size_t kMaxDigits = 3;

// Folder part of a path: "/dev/com/COM3" gives "/dev/com", "/COM3" gives "/" and a bare "COM3"
// gives ".".
std::string ParentOf(const std::string &path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The first line of a description file, at most limit bytes of it, so a
// long file never sizes memory; nullopt when it is no regular file or cannot
// be read. The open never blocks: a FIFO or a device there is no description.
std::optional<std::string> FirstLine(const std::string &file, size_t limit) {
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat st {};
    std::string line;
    bool readable = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (readable) {
        // One byte over the limit is read; the text is cut at its newline, a trailing '\r'
        // dropped, then trimmed to limit, so with limit 4 "abcd\r\n" reads as "abcd\r" and ends as
        // "abcd".
        line.resize(limit + 1);
        size_t got = 0;
        while (got < line.size()) {
            const ssize_t n = read(fd, line.data() + got, line.size() - got);
            // A read interrupted by a signal is retried; an error marks the file unreadable, and
            // end of file or an error ends the loop.
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                readable = false;
            }
            if (n <= 0) {
                break;
            }
            got += static_cast<size_t>(n);
        }
        line.resize(got);
    }
    if (close(fd) != 0 || !readable) {
        return std::nullopt;
    }
    // find gives npos when no newline came, and min then keeps the whole text.
    line.resize(std::min(line.find('\n'), line.size()));
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    if (line.size() > limit) {
        line.resize(limit);
    }
    return line;
}

std::string Cut(std::string text, size_t limit) {
    if (text.size() > limit) {
        text.resize(limit);
    }
    return text;
}

// keepEmpty: a description file holding an empty first line is the empty
// description rather than a missing one.
std::string DescriptionOf(udev *context, const std::string &entry, dev_t devnum, size_t limit,
                          bool keepEmpty) {
    // Each source is tried only when the one before gave nothing. Only the udev texts are cut
    // here, since FirstLine already holds to limit. The default description is returned as it
    // stands.
    const auto device = detail::UdevCharDevice(context, devnum);
    std::string text = detail::UdevProperty(device.get(), kDescriptionProperty);
    if (!text.empty()) {
        return Cut(text, limit);
    }
    const auto line = FirstLine(entry + kDescSuffix, limit);
    if (line && (!line->empty() || keepEmpty)) {
        return *line;
    }
    text = detail::UdevProperty(device.get(), kModelFromDatabase);
    if (text.empty()) {
        text = detail::UdevProperty(device.get(), kModel);
    }
    return text.empty() ? ComNamespace::kDefaultDescription : Cut(text, limit);
}

// The character device an entry resolves to; nullopt when it is none.
std::optional<struct stat> CharDeviceOf(const std::string &entry, std::string *device) {
    // Only a resolved path that stats as a character device counts; its path goes to *device when
    // one is asked for.
    const auto path = ComNamespace::FollowLinks(entry);
    struct stat st {};
    if (!path || stat(path->c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) {
        return std::nullopt;
    }
    if (device) {
        *device = *path;
    }
    return st;
}

// Calls visit(udev, name, path) for every entry of the COM folder but "."
// and ".."; error gets 0 or the errno of a folder that does not open.
template <typename Visit> void ForEachEntry(int *error, Visit visit) {
    const std::string dir = ComNamespace::Directory();
    // errno is taken right after opendir, before anything can overwrite it; the folder closes with
    // this scope.
    std::unique_ptr<DIR, int (*)(DIR *)> folder(opendir(dir.c_str()), closedir);
    *error = folder ? 0 : errno;
    if (!folder) {
        return;
    }
    detail::UdevPtr context(udev_new());
    // readdir gives entries in no set order, which is why List sorts its result.
    while (const dirent *item = readdir(folder.get())) {
        const std::string name = item->d_name;
        if (name != "." && name != "..") {
            visit(context.get(), name, dir + "/" + name);
        }
    }
}

} // namespace

std::string ComNamespace::Directory() {
    const char *dir = std::getenv("VRDN_COM_DIR");
    return (dir && *dir) ? dir : kDefaultDirectory;
}

int ComNamespace::ParseName(std::string_view name) {
    // Accepts "COM" in any letter case, then 1 to kMaxDigits digits with no leading zero, in
    // kMinNumber..kMaxNumber: "com12" gives 12, while "COM012", "COM" and "COM1a" give 0.
    if (name.size() < 4 || name.size() > 3 + kMaxDigits) {
        return 0;
    }
    for (size_t i = 0; i < 3; ++i) {
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) {
            return 0;
        }
    }
    if (name[3] == '0') {
        return 0;
    }
    int number = 0;
    for (size_t i = 3; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) {
            return 0;
        }
        number = number * 10 + (name[i] - '0');
    }
    return (number >= kMinNumber && number <= kMaxNumber) ? number : 0;
}

std::string ComNamespace::NameOf(int number) {
    if (number < kMinNumber || number > kMaxNumber) {
        return {};
    }
    return "COM" + std::to_string(number);
}

std::optional<std::string> ComNamespace::PathOf(int number) {
    const std::string name = NameOf(number);
    if (name.empty()) {
        return std::nullopt;
    }
    return FollowLinks(Directory() + "/" + name);
}

std::optional<std::string> ComNamespace::Resolve(std::string_view name) {
    // A name holding a slash is taken as a path and only its links are followed; anything else
    // must parse as a COM name.
    if (name.find('/') != std::string_view::npos) {
        return FollowLinks(std::string(name));
    }
    const int number = ParseName(name);
    if (number == 0) {
        return std::nullopt;
    }
    return PathOf(number);
}

std::optional<std::string> ComNamespace::FollowLinks(const std::string &path) {
    std::string current = path;
    // At most kMaxLinkHops links are followed; the last pass only checks whether the final target
    // is still a link, and if so the walk gives up with nullopt.
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat st {};
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            // A missing file is left for open to report.
            return current;
        }
        if (hop == kMaxLinkHops) {
            break;
        }
        char target[PATH_MAX];
        // One byte is kept for the terminating NUL, which readlink does not write; a failed or
        // empty read ends the walk with nullopt.
        const ssize_t length = readlink(current.c_str(), target, sizeof(target) - 1);
        if (length <= 0) {
            return std::nullopt;
        }
        // A relative target joins the link's folder without normalising: "../ttyUSB0" from
        // "/dev/com/COM3" gives "/dev/com/../ttyUSB0".
        target[length] = '\0';
        // Our own loop rather than the kernel's, so a redirected /dev (tests)
        // applies to every hop.
        current = target[0] == '/' ? std::string(target) : ParentOf(current) + "/" + target;
    }
    return std::nullopt;
}

std::vector<ComNamespace::Entry> ComNamespace::List() {
    std::vector<Entry> entries;
    int error = 0;
    ForEachEntry(&error, [&entries](udev *context, const std::string &name, const std::string &entry) {
        const int number = ParseName(name);
        // Only the canonical spelling counts: "com12" parses to 12, but NameOf gives "COM12", so
        // that entry is skipped, as is one that is no character device.
        if (number == 0 || NameOf(number) != name) {
            return;
        }
        std::string device;
        if (const auto st = CharDeviceOf(entry, &device)) {
            // Descriptions here are held to kMaxDescription, and an empty .desc line counts as
            // missing, so the next source is tried.
            entries.push_back({number, device,
                               DescriptionOf(context, entry, st->st_rdev, kMaxDescription, false),
                               st->st_rdev});
        }
    });
    std::sort(entries.begin(), entries.end(),
              [](const Entry &a, const Entry &b) { return a.number < b.number; });
    return entries;
}

std::vector<ComNamespace::NamedEntry> ComNamespace::ListNamed(int *error) {
    std::vector<NamedEntry> entries;
    ForEachEntry(error, [&entries](udev *context, const std::string &name, const std::string &entry) {
        // Every entry but "." and ".." is kept under its name as found, in folder order. One that
        // is no character device stays with present false and an empty description.
        NamedEntry named{name, false, {}};
        if (const auto st = CharDeviceOf(entry, nullptr)) {
            named.present = true;
            // Up to kMaxRawDescription here, and an empty .desc line is the empty description.
            named.description = DescriptionOf(context, entry, st->st_rdev, kMaxRawDescription, true);
        }
        entries.push_back(std::move(named));
    });
    return entries;
}

int ComNamespace::NumberOfDevnum(dev_t devnum) {
    // Rebuilds the whole list on each call; as List is sorted, two entries for one device give the
    // lower number, and no match gives 0.
    for (const auto &entry : List()) {
        if (entry.devnum == devnum) {
            return entry.number;
        }
    }
    return 0;
}

} // namespace vrdn::platform
