#pragma once
// The COM namespace: a port number n (1..255) or a name "COMn" is the entry
// COMn of one folder (VRDN_COM_DIR, default /dev/vrdn, read on every call);
// a name holding '/' is a device path. Entries are links made by the udev
// rule in docs/udev/ (or by the simulated phone); enumeration never opens a
// device, since opening a tty raises its modem lines.

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "vrdn/platform/export.h"

namespace vrdn::platform {

class VRDN_PLATFORM_API ComNamespace {
public:
    static constexpr int kMinNumber = 1;
    static constexpr int kMaxNumber = 255;
    static constexpr size_t kMaxDescription = 255;
    // Room for 256 characters of any locale (MB_LEN_MAX bytes each), so a
    // text cut at this size still reads as longer than 255 characters.
    static constexpr size_t kMaxRawDescription = 4096;
    static constexpr int kMaxLinkHops = 8;
    static constexpr const char *kDefaultDirectory = "/dev/vrdn";
    static constexpr const char *kDefaultDescription = "Serial Port";

    struct Entry {
        int number = 0;
        std::string devicePath;  // the character device the entry resolves to
        std::string description; // udev VRDN_DESCRIPTION, COMn.desc, model, or "Serial Port"
        dev_t devnum = 0;
    };

    // A folder entry under its own name, for callers with a name rule of
    // their own ("com7", "COM007" and "COM0" are entries too).
    struct NamedEntry {
        std::string name;
        bool present = false;    // resolves to a character device
        std::string description; // present entries only; empty only for an empty COMn.desc line; at most
                                 // kMaxRawDescription bytes
    };

    // VRDN_COM_DIR when set and not empty, else /dev/vrdn.
    static std::string Directory();
    // "COMn"/"comn" (any case, no zero before the digits) with n in 1..255
    // gives n; anything else 0.
    static int ParseName(std::string_view name);
    // "COMn" of a number in range, else empty.
    static std::string NameOf(int number);
    // The device path of a number; nullopt when out of range. The entry is
    // resolved (links followed by our own loop) but need not exist.
    static std::optional<std::string> PathOf(int number);
    // A number, "COMn" or a device path (contains '/') -> the path to open,
    // links resolved; nullopt for a name that is none of these.
    static std::optional<std::string> Resolve(std::string_view name);
    // Follows symbolic links ourselves, each relative to its own folder, at
    // most kMaxLinkHops; nullopt when a hop fails or there are too many.
    static std::optional<std::string> FollowLinks(const std::string &path);
    // The COMn entries that resolve to a character device, ascending.
    static std::vector<Entry> List();
    // Every entry of the folder ("." and ".." aside) in directory order;
    // error is 0, or the errno of a folder that cannot be opened (ENOENT
    // when it is missing).
    static std::vector<NamedEntry> ListNamed(int *error);
    // The entry whose device has this devnum; 0 when none.
    static int NumberOfDevnum(dev_t devnum);
};

} // namespace vrdn::platform
