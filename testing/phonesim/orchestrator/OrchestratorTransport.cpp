/*
 * Serves a phone side over a pseudo-terminal. Open makes the pty and starts a reader thread that
 * passes each chunk read from the master to the side, with optional pacing to a byte rate and an
 * optional journal of raw bytes. writeMutex_ guards the master descriptor for Send, the reader and
 * HangUp. Publish adds a COM entry for the slave path. Disconnect lets the side end the line from
 * any thread by waking the reader.
 */
#include "phonesim/OrchestratorTransport.h"

#include "phonesim/ComEntry.h"
#include "phonesim/PtyLine.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace vrdn::phonesim {

namespace {

constexpr size_t kReadChunk = 64 * 1024;
// A paced link hands the phone side pieces of at most this many bytes.
constexpr size_t kPacedChunk = 4096;

} // namespace

OrchestratorTransport::OrchestratorTransport(std::shared_ptr<PhoneSide> side, Options options)
    : side_(std::move(side)), options_(options) {}

// Order matters: the entry is withdrawn first, then the reader is joined and the master closed,
// then the remaining descriptors are closed.
OrchestratorTransport::~OrchestratorTransport() {
    Unpublish();
    HangUp();
    CloseAll();
}

bool OrchestratorTransport::Open() {
    if (!OpenPtyLine(master_, slave_, wakeFd_, slavePath_)) {
        return false;
    }
    paceStart_ = std::chrono::steady_clock::now();
    reader_ = std::thread([this] { ReaderLoop(); });
    return true;
}

bool OrchestratorTransport::Publish(const std::filesystem::path &comDir, int number,
                                    const std::string &description) {
    // Needs a prior successful Open, which sets slavePath_, and a number of at least 1. Any
    // earlier entry is removed before the new one is made.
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
    WakePtyReader(wakeFd_);
}

void OrchestratorTransport::HangUp() {
    hungUp_ = true;
    // On the reader thread, for example from inside the side's handler, only hungUp_ is set, since
    // a thread cannot join itself. The loop then ends at its next check.
    if (reader_.joinable() && std::this_thread::get_id() == reader_.get_id()) {
        return; // the reader closes the line as it ends
    }
    WakePtyReader(wakeFd_);
    if (reader_.joinable()) {
        reader_.join();
    }
    // The master is closed under writeMutex_, so it is never closed partway through a Send.
    std::lock_guard lock(writeMutex_);
    ClosePtyDescriptor(master_);
}

void OrchestratorTransport::Send(const uint8_t *data, size_t size) {
    std::lock_guard lock(writeMutex_);
    WriteToPty(master_, data, size, &hungUp_);
}

size_t OrchestratorTransport::Allowance(size_t wanted) {
    if (options_.bytesPerSecond == 0) {
        return wanted;
    }
    // Example at 1000 bytes per second with 0 received: a 4096-byte take is due 4.096 s after
    // paceStart_. If the line is 3 s past that, paceStart_ moves forward 2 s, leaving at most one
    // second of catch-up.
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
        // poll has no timeout, so only the wake descriptor or data on the master ends the wait.
        const int ready = poll(fds, 2, -1);
        if (ready < 0 && errno != EINTR) {
            break;
        }
        // The wake descriptor is checked first, so a wake ends the loop even while host bytes are
        // still pending.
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
        // received_ grows only by what was actually read, and the next Allowance paces from it.
        received_ += static_cast<uint64_t>(n);
        if (side_) {
            side_->OnBytes(buffer.data(), static_cast<size_t>(n), *this);
        }
    }
    // Only a Disconnect closes the master here. HangUp from another thread closes it itself after
    // joining.
    if (disconnectRequested_) {
        std::lock_guard lock(writeMutex_);
        ClosePtyDescriptor(master_);
    }
    if (side_) {
        side_->OnDisconnect();
    }
}

void OrchestratorTransport::CloseAll() {
    std::lock_guard lock(writeMutex_);
    // Closes all three descriptors under the write lock.
    for (int *fd : {&master_, &slave_, &wakeFd_}) {
        ClosePtyDescriptor(*fd);
    }
}

} // namespace vrdn::phonesim
