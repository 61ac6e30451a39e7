#include "phonesim/PtyTransport.h"

#include "phonesim/ComEntry.h"
#include "phonesim/PtyLine.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace vrdn::phonesim {

namespace {

constexpr size_t kReadChunk = 64 * 1024;
constexpr int kRefusePollMs = 20;

} // namespace

PtyTransport::PtyTransport(std::shared_ptr<PhoneSide> side) : side_(std::move(side)) {}

PtyTransport::~PtyTransport() {
    Unpublish();
    HangUp();
    CloseAll();
}

bool PtyTransport::Open() {
    if (!OpenPtyLine(master_, slave_, wakeFd_, slavePath_)) {
        return false;
    }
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
        ClosePtyDescriptor(master_);
        return;
    }
    WakePtyReader(wakeFd_);
    if (reader_.joinable()) {
        reader_.join();
    }
    std::lock_guard lock(writeMutex_);
    ClosePtyDescriptor(master_);
}

void PtyTransport::Send(const uint8_t *data, size_t size) {
    std::lock_guard lock(writeMutex_);
    WriteToPty(master_, data, size);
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
        ClosePtyDescriptor(*fd);
    }
}

} // namespace vrdn::phonesim
