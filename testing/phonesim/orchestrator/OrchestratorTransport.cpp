#include "phonesim/OrchestratorTransport.h"

#include "phonesim/ComEntry.h"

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
// A paced link hands the phone side pieces of at most this many bytes.
constexpr size_t kPacedChunk = 4096;
constexpr int kSendPollMs = 1000;

} // namespace

OrchestratorTransport::OrchestratorTransport(std::shared_ptr<PhoneSide> side, Options options)
    : side_(std::move(side)), options_(options) {}

OrchestratorTransport::~OrchestratorTransport() {
    Unpublish();
    HangUp();
    CloseAll();
}

bool OrchestratorTransport::Open() {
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
    // Our own slave descriptor keeps the line up while the host has it closed.
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (slave_ < 0 || wakeFd_ < 0) {
        CloseAll();
        return false;
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    paceStart_ = std::chrono::steady_clock::now();
    reader_ = std::thread([this] { ReaderLoop(); });
    return true;
}

bool OrchestratorTransport::Publish(const std::filesystem::path &comDir, int number,
                                    const std::string &description) {
    if (slavePath_.empty() || number < 1) {
        return false;
    }
    Unpublish();
    entry_ = PublishComEntry(comDir, number, slavePath_, description);
    if (entry_.empty()) {
        return false;
    }
    return true;
}

void OrchestratorTransport::Unpublish() {
    RemoveComEntry(entry_);
    entry_.clear();
}

void OrchestratorTransport::Disconnect() {
    // From the phone side, on any thread: the reader wakes, ends and closes
    // the line, which the host sees as a hang-up.
    disconnectRequested_ = true;
    hungUp_ = true;
    if (wakeFd_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof(one));
    }
}

void OrchestratorTransport::HangUp() {
    hungUp_ = true;
    if (reader_.joinable() && std::this_thread::get_id() == reader_.get_id()) {
        return; // the reader closes the line as it ends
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

void OrchestratorTransport::Send(const uint8_t *data, size_t size) {
    std::lock_guard lock(writeMutex_);
    size_t done = 0;
    while (done < size && master_ >= 0 && !hungUp_) {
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
        pollfd p{master_, POLLOUT, 0};
        if (poll(&p, 1, kSendPollMs) <= 0) {
            return;
        }
    }
}

size_t OrchestratorTransport::Allowance(size_t wanted) {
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

void OrchestratorTransport::ReaderLoop() {
    if (side_) {
        side_->OnConnect(*this);
    }
    std::vector<uint8_t> buffer(kReadChunk);
    while (!hungUp_) {
        int master = -1;
        {
            std::lock_guard lock(writeMutex_);
            master = master_;
        }
        if (master < 0) {
            break;
        }
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {master, POLLIN, 0}};
        const int ready = poll(fds, 2, -1);
        if (ready < 0 && errno != EINTR) {
            break;
        }
        if (fds[0].revents & POLLIN) {
            break;
        }
        if (!(fds[1].revents & POLLIN)) {
            continue;
        }
        const size_t take = Allowance(buffer.size());
        const ssize_t n = ::read(master, buffer.data(), take);
        if (n <= 0) {
            continue; // EAGAIN, or EIO while no slave is open
        }
        if (options_.keepRawBytes) {
            journal_.Received(buffer.data(), static_cast<size_t>(n));
        }
        received_ += static_cast<uint64_t>(n);
        if (side_) {
            side_->OnBytes(buffer.data(), static_cast<size_t>(n), *this);
        }
    }
    if (disconnectRequested_) {
        std::lock_guard lock(writeMutex_);
        if (master_ >= 0) {
            ::close(master_);
            master_ = -1;
        }
    }
    if (side_) {
        side_->OnDisconnect();
    }
}

void OrchestratorTransport::CloseAll() {
    std::lock_guard lock(writeMutex_);
    for (int *fd : {&master_, &slave_, &wakeFd_}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

} // namespace vrdn::phonesim
