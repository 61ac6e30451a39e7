#pragma once
// Watches the COM folder with inotify: a COMn entry created or moved in is
// a port arrival, one deleted or moved out a removal. A phone simulated by
// another process arrives this way. A missing folder is looked for again
// once a second.

#include <set>
#include <string>
#include <vector>

#include "vrdn/platform/device_event_source.h"

namespace vrdn::platform::detail {

class ComFolderWatch {
public:
    static constexpr int kRetryMs = 1000;

    ComFolderWatch() = default;
    ~ComFolderWatch();
    ComFolderWatch(const ComFolderWatch &) = delete;
    ComFolderWatch &operator=(const ComFolderWatch &) = delete;

    // Starts watching folder; entries present now go into present (they are
    // not announced). False when inotify is not available.
    bool Start(const std::string &folder, std::set<std::string> &present);
    int Descriptor() const { return fd_; }
    // -1 while the folder is watched, kRetryMs while it is missing.
    int PollTimeoutMs() const { return watch_ < 0 ? kRetryMs : -1; }
    // Reads what inotify has (non-blocking) and appends the port events;
    // announced keeps one arrival per entry until its removal.
    void Drain(std::vector<DeviceEvent> &out, std::set<std::string> &announced);

private:
    bool TryWatch(std::vector<DeviceEvent> *out, std::set<std::string> &announced);

    std::string folder_;
    int fd_ = -1;
    int watch_ = -1;
};

} // namespace vrdn::platform::detail
