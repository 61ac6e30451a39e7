#include "phonesim/PtyTransport.h"

#include "phonesim/ComEntry.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace vrdn::phonesim {

namespace {

constexpr size_t kReadChunk = 64 * 1024;
constexpr int kRefusePollMs = 20;
constexpr int kSendPollMs = 1000;

} // namespace

PtyTransport::PtyTransport(std::shared_ptr<PhoneSide> side) : side_(std::move(side)) {}

PtyTransport::~PtyTransport() {
    Unpublish();
    HangUp();
    CloseAll();
}

bool PtyTransport::Open() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        CloseAll();
        return false;
    }
    char name[PATH_MAX];
    if (ptsname_r(master_, name, sizeof(name)) != 0) {
        CloseAll();
        return false;
    }
    slavePath_ = name;
    // Our own slave descriptor: without one open, master reads fail EIO
    // whenever the host has the port closed.
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (slave_ < 0 || wakeFd_ < 0) {
        CloseAll();
        return false;
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    reader_ = std::thread([this] { ReaderLoop(); });
    return true;
}

bool PtyTransport::Publish(const std::filesystem::path &comDir, int number, const std::string &description) {
    if (slavePath_.empty() || number < 1) {
        return false;
    }
    Unpublish();
    entry_ = PublishComEntry(comDir, number, slavePath_, description);
    if (entry_.empty()) {
        return false;
    }
    number_ = number;
    return true;
}

void PtyTransport::Unpublish() {
    RemoveComEntry(entry_);
    entry_.clear();
}

void PtyTransport::HangUp() {
    hungUp_ = true;
    if (reader_.joinable() && std::this_thread::get_id() == reader_.get_id()) {
        // From the phone side itself: the reader loop ends when it returns.
        std::lock_guard lock(writeMutex_);
        if (master_ >= 0) {
            ::close(master_);
            master_ = -1;
        }
        return;
    }
    if (wakeFd_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof(one));
    }
    if (reader_.joinable()) {
        reader_.join();
    }
    std::lock_guard lock(writeMutex_);
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

void PtyTransport::Send(const uint8_t *data, size_t size) {
    std::lock_guard lock(writeMutex_);
    size_t done = 0;
    while (done < size && master_ >= 0) {
        const ssize_t n = ::write(master_, data + done, size - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN) {
            return;
        }
        // The host is not reading: wait, but never forever.
        pollfd p{master_, POLLOUT, 0};
        if (poll(&p, 1, kSendPollMs) <= 0) {
            return;
        }
    }
}

void PtyTransport::ReaderLoop() {
    if (side_) {
        side_->OnConnect(*this);
    }
    std::vector<uint8_t> buffer(kReadChunk);
    size_t received = 0;
    while (!hungUp_) {
        int master = -1;
        {
            std::lock_guard lock(writeMutex_);
            master = master_;
        }
        if (master < 0) {
            break;
        }
        const bool reading = !refuse_;
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {master, static_cast<short>(reading ? POLLIN : 0), 0}};
        const int ready = poll(fds, 2, reading ? -1 : kRefusePollMs);
        if (ready < 0 && errno != EINTR) {
            break;
        }
        if (fds[0].revents & POLLIN) {
            break;
        }
        if (!reading || !(fds[1].revents & POLLIN)) {
            continue;
        }
        const ssize_t n = ::read(master, buffer.data(), buffer.size());
        if (n <= 0) {
            continue; // EAGAIN, or EIO while no slave is open
        }
        journal_.Received(buffer.data(), static_cast<size_t>(n));
        received += static_cast<size_t>(n);
        const size_t limit = disconnectAfter_;
        if (limit > 0 && received >= limit) {
            HangUp();
            break;
        }
        if (!silent_ && side_) {
            side_->OnBytes(buffer.data(), static_cast<size_t>(n), *this);
        }
    }
    if (side_) {
        side_->OnDisconnect();
    }
}

void PtyTransport::CloseAll() {
    std::lock_guard lock(writeMutex_);
    for (int *fd : {&master_, &slave_, &wakeFd_}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

} // namespace vrdn::phonesim
