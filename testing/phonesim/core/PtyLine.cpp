/*
 * Opens and drives a pseudo-terminal line for a simulated COM port. The master side is set
 * non-blocking, the program keeps its own slave open, and an eventfd serves to wake a reader
 * waiting in poll. Writes to the master retry after partial writes and interrupts. When the host
 * is not draining the line, each wait for room is limited to kSendPollMs.
 */
#include "phonesim/PtyLine.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace vrdn::phonesim {

namespace {

constexpr int kSendPollMs = 1000;

} // namespace

bool OpenPtyLine(int &master, int &slave, int &wakeFd, std::string &slavePath) {
    // On any failure, every descriptor opened so far is closed and set to -1. Descriptors not yet
    // opened must already hold -1 on entry, or this would close whatever they hold.
    const auto fail = [&] {
        for (int *fd : {&master, &slave, &wakeFd}) {
            ClosePtyDescriptor(*fd);
        }
        return false;
    };
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // grantpt and unlockpt must succeed before the slave can be opened.
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        return fail();
    }
    char name[PATH_MAX];
    // ptsname_r writes into the caller's buffer, so concurrent openers do not share a static name
    // buffer.
    if (ptsname_r(master, name, sizeof(name)) != 0) {
        return fail();
    }
    slavePath = name;
    slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (slave < 0 || wakeFd < 0) {
        return fail();
    }
    // Only the master is non-blocking; the slave stays blocking.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    return true;
}

void WakePtyReader(int wakeFd) {
    if (wakeFd >= 0) {
        const uint64_t one = 1;
        // Adding to the eventfd counter makes it readable and wakes a poll on it. The result is
        // ignored, because a counter that cannot grow is already non-zero and readable.
        [[maybe_unused]] const ssize_t written = ::write(wakeFd, &one, sizeof(one));
    }
}

void WriteToPty(int master, const uint8_t *data, size_t size, const std::atomic<bool> *stop) {
    size_t done = 0;
    // stop, when given, is checked before each write; with a null stop, writing goes on until done
    // or an error.
    while (done < size && master >= 0 && !(stop && *stop)) {
        const ssize_t n = ::write(master, data + done, size - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // EAGAIN means the master buffer is full and leads to the poll below. Any other error ends
        // the call, possibly with bytes unsent.
        if (n < 0 && errno != EAGAIN) {
            return;
        }
        // The host is not reading: wait, but never forever.
        pollfd p{master, POLLOUT, 0};
        // A timeout or a poll error drops the rest of the data.
        if (poll(&p, 1, kSendPollMs) <= 0) {
            return;
        }
    }
}

void ClosePtyDescriptor(int &fd) {
    if (fd >= 0) {
        ::close(fd);
        // Reset to -1 so a second close does nothing.
        fd = -1;
    }
}

} // namespace vrdn::phonesim
