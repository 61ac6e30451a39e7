#include "phonesim/OrchestratorPortLock.h"

#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

namespace vrdn::phonesim {

namespace {
constexpr auto kWatchStep = std::chrono::milliseconds(1);
// The host opens the line again soon after its probe lets it go: try often.
constexpr auto kLockStep = std::chrono::microseconds(50);
} // namespace

OrchestratorPortLock::~OrchestratorPortLock() { Stop(); }

void OrchestratorPortLock::Start(const std::string &slavePath, int slaveFd) {
    Stop();
    stop_ = false;
    thread_ = std::thread([this, slavePath, slaveFd] { Run(slavePath, slaveFd); });
}

void OrchestratorPortLock::Stop() {
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
    holding_ = false;
}

void OrchestratorPortLock::Run(std::string slavePath, int slaveFd) {
    // A host that opened the line has set raw mode on it.
    termios settings{};
    while (!stop_) {
        if (tcgetattr(slaveFd, &settings) == 0 && (settings.c_lflag & ICANON) == 0) {
            break;
        }
        std::this_thread::sleep_for(kWatchStep);
    }
    const int fd = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    while (!stop_) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            lockFd_ = fd;
            holding_ = true;
            return;
        }
        std::this_thread::sleep_for(kLockStep);
    }
    ::close(fd);
}

} // namespace vrdn::phonesim
