#include "phonesim/PtyTransport.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace vrdn::phonesim {

namespace {

constexpr size_t kReadChunk = 64 * 1024;
// A paced line hands the phone side pieces of at most this many bytes.
constexpr size_t kPacedChunk = 4096;
constexpr int kRefusePollMs = 20;
constexpr int kSendPollMs = 1000;

void CloseDescriptor(int &fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// The line: master non-blocking, our own slave (without one open, master
// reads fail EIO whenever the host has the port closed) and an eventfd that
// wakes the reader. On failure closes whatever it opened.
bool OpenLine(int &master, int &slave, int &wakeFd, std::string &slavePath) {
    const auto fail = [&] {
        for (int *fd : {&master, &slave, &wakeFd}) {
            CloseDescriptor(*fd);
        }
        return false;
    };
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        return fail();
    }
    char name[PATH_MAX];
    if (ptsname_r(master, name, sizeof(name)) != 0) {
        return fail();
    }
    slavePath = name;
    slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (slave < 0 || wakeFd < 0) {
        return fail();
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    return true;
}

void Wake(int wakeFd) {
    if (wakeFd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeFd, &one, sizeof(one));
    }
}

// Writes all of data, waiting for a host that is not reading but never
// forever; gives up on an error or once stop is set.
void WriteAll(int master, const uint8_t *data, size_t size, const std::atomic<bool> &stop) {
    size_t done = 0;
    while (done < size && master >= 0 && !stop) {
        const ssize_t n = ::write(master, data + done, size - done);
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
        pollfd p{master, POLLOUT, 0};
        if (poll(&p, 1, kSendPollMs) <= 0) {
            return;
        }
    }
}

} // namespace

PtyTransport::PtyTransport(std::shared_ptr<PhoneSide> side, Options options)
    : side_(std::move(side)), options_(options) {}

PtyTransport::~PtyTransport() {
    Unpublish();
    HangUp();
    CloseAll();
}

bool PtyTransport::Open() {
    if (!OpenLine(master_, slave_, wakeFd_, slavePath_)) {
        return false;
    }
    paceStart_ = std::chrono::steady_clock::now();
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

void PtyTransport::Disconnect() {
    hungUp_ = true;
    Wake(wakeFd_);
}

void PtyTransport::HangUp() {
    Disconnect();
    if (reader_.joinable() && std::this_thread::get_id() == reader_.get_id()) {
        return; // the reader closes the line as it ends
    }
    if (reader_.joinable()) {
        reader_.join();
    }
    CloseMaster();
}

void PtyTransport::Send(const uint8_t *data, size_t size) {
    std::lock_guard lock(writeMutex_);
    WriteAll(master_, data, size, hungUp_);
}

size_t PtyTransport::Allowance(size_t wanted) {
    if (options_.bytesPerSecond == 0) {
        return wanted;
    }
    wanted = std::min(wanted, kPacedChunk);
    // The bytes taken so far are due at paceStart_ + received / rate.
    const uint64_t due = received_.load() + wanted;
    const auto at = paceStart_ + std::chrono::microseconds(due * 1000000 / options_.bytesPerSecond);
    const auto now = std::chrono::steady_clock::now();
    if (at > now) {
        std::this_thread::sleep_for(at - now);
    } else if (now - at > std::chrono::seconds(1)) {
        // An idle line does not save up speed.
        paceStart_ += (now - at) - std::chrono::seconds(1);
    }
    return wanted;
}

PtyTransport::Take PtyTransport::TakeBytes(int master, uint8_t *buffer, size_t size) {
    const ssize_t n = ::read(master, buffer, Allowance(size));
    if (n <= 0) {
        return Take::Nothing; // EAGAIN, or EIO while no slave is open
    }
    const auto count = static_cast<size_t>(n);
    if (options_.keepRawBytes) {
        journal_.Received(buffer, count);
    }
    received_ += count;
    const size_t limit = disconnectAfter_;
    if (limit > 0 && received_ >= limit) {
        return Take::Drop;
    }
    if (!silent_ && side_) {
        side_->OnBytes(buffer, count, *this);
    }
    return Take::Bytes;
}

void PtyTransport::ReaderLoop() {
    if (side_) {
        side_->OnConnect(*this);
    }
    std::vector<uint8_t> buffer(kReadChunk);
    // After a read that took bytes the line often holds more already: read
    // again at once, and wait in poll only once a read finds nothing.
    Take last = Take::Nothing;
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
        if (reading && last == Take::Bytes) {
            last = TakeBytes(master, buffer.data(), buffer.size());
            if (last == Take::Drop) {
                break;
            }
            continue;
        }
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {master, static_cast<short>(reading ? POLLIN : 0), 0}};
        const int ready = poll(fds, 2, reading ? -1 : kRefusePollMs);
        if ((ready < 0 && errno != EINTR) || (fds[0].revents & POLLIN)) {
            break;
        }
        if (reading && (fds[1].revents & POLLIN)) {
            last = TakeBytes(master, buffer.data(), buffer.size());
            if (last == Take::Drop) {
                break;
            }
        }
    }
    hungUp_ = true;
    CloseMaster();
    if (side_) {
        side_->OnDisconnect();
    }
}

void PtyTransport::CloseMaster() {
    std::lock_guard lock(writeMutex_);
    CloseDescriptor(master_);
}

void PtyTransport::CloseAll() {
    std::lock_guard lock(writeMutex_);
    for (int *fd : {&master_, &slave_, &wakeFd_}) {
        CloseDescriptor(*fd);
    }
}

} // namespace vrdn::phonesim
