/*
 * Reads the host's line settings through termios2 on the phone's own pty descriptor. It polls them
 * until a caller's condition holds, a stop is asked for, time runs out or the line can no longer
 * be read.
 */
#include "phonesim/HostLine.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>
#include <thread>

#include "phonesim/PtyTransport.h"

namespace vrdn::phonesim {

namespace {
constexpr auto kPollPause = std::chrono::milliseconds(2);
} // namespace

int LineDescriptorOf(Link &link) {
    auto *pty = dynamic_cast<PtyTransport *>(&link);
    // Any other link gives -1, which ReadHostLine turns into nullopt, so waits on it end at once.
    return pty != nullptr ? pty->SlaveDescriptor() : -1;
}

std::optional<HostLineSettings> ReadHostLine(int lineFd) {
    termios2 tio{};
    if (lineFd < 0 || ioctl(lineFd, TCGETS2, &tio) != 0) {
        return std::nullopt;
    }
    // Raw here means only that ICANON is cleared. c_ospeed is the output rate as a plain number.
    return HostLineSettings{(tio.c_lflag & ICANON) == 0, tio.c_ospeed};
}

bool WaitForHostLine(int lineFd, const std::function<bool(const HostLineSettings &)> &settled,
                     std::chrono::milliseconds timeout, const std::function<bool()> &stop) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto settings = ReadHostLine(lineFd);
        // settled is checked before stop, so a line that is already set up wins over a stop
        // request.
        if (settings && settled(*settings)) {
            return true;
        }
        // A line that cannot be read ends the wait at once rather than after the timeout.
        if (!settings || (stop && stop()) || std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(kPollPause);
    }
}

} // namespace vrdn::phonesim
