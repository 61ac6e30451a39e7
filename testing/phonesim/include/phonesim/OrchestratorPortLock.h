#pragma once
// Makes a phone's line refuse the next open: once the host has opened and
// configured the line (the arrival probe) and let it go, this takes the
// line's exclusive lock and keeps it, so the host's next open fails.

#include <atomic>
#include <string>
#include <thread>

namespace vrdn::phonesim {

class OrchestratorPortLock {
public:
    ~OrchestratorPortLock();
    // slaveFd: the phone's own descriptor of the line, to watch its settings.
    void Start(const std::string &slavePath, int slaveFd);
    void Stop();
    bool Holding() const { return holding_.load(); }

private:
    void Run(std::string slavePath, int slaveFd);

    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> holding_{false};
    int lockFd_ = -1;
};

} // namespace vrdn::phonesim
