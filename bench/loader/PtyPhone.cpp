/*
 * Serves a simulated flash loader over a pty published as a COMn symlink. Publish opens the
 * master, keeps a slave open, links the slave's name into the COM folder, and starts the pump
 * thread. The pump reads the master in 64 KiB chunks, feeds each read to the phone and writes back
 * its answer until a read or write fails. The destructor shuts down in the reverse order.
 */
#include "PtyPhone.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "Placement.h"

namespace bench {

namespace {
constexpr size_t kReadChunk = 64 * 1024;
} // namespace

PtyPhone::PtyPhone(std::shared_ptr<vrdn::phonesim::FlashLoaderPhone> phone) : phone_(std::move(phone)) {}

PtyPhone::~PtyPhone() {
    // With no terminal side open any more (the host has released its port),
    // the pump's read ends.
    if (slave_ >= 0)
        ::close(slave_);
    // Joined before the master is closed, because the pump is still reading master_ until it
    // returns.
    if (pump_.joinable())
        pump_.join();
    if (master_ >= 0)
        ::close(master_);
}

bool PtyPhone::Publish(const std::filesystem::path &comDir, int number) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // A failure here leaves master_ open; the destructor closes it.
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
        return false;
    const char *name = ptsname(master_);
    if (!name)
        return false;
    // Our own slave descriptor keeps the line up while the host reopens it.
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0)
        return false;
    std::error_code ignored;
    const std::filesystem::path entry = comDir / ("COM" + std::to_string(number));
    // An earlier entry of the same name is removed first, since create_symlink does not replace
    // it.
    std::filesystem::remove(entry, ignored);
    std::filesystem::create_symlink(name, entry, ignored);
    // ignored is cleared by a successful create_symlink, so it reports only that call, not the
    // remove.
    if (ignored)
        return false;
    // The pump starts only once the link exists, and runs until the destructor ends it.
    pump_ = std::thread([this] { Pump(); });
    return true;
}

void PtyPhone::Pump() {
    // Pinned at the start, so every read and reply runs on the phone's CPU.
    RunOn(Side::Phone);
    std::vector<uint8_t> buffer(kReadChunk);
    std::vector<uint8_t> answer;
    while (true) {
        const ssize_t n = ::read(master_, buffer.data(), buffer.size());
        if (n <= 0)
            return;
        // answer is reused across reads to keep its capacity and is emptied before each Receive.
        answer.clear();
        phone_->Receive(buffer.data(), static_cast<size_t>(n), answer);
        // Loops because a pty write may take only part of the answer; any failed write ends the
        // pump.
        for (size_t sent = 0; sent < answer.size();) {
            const ssize_t written = ::write(master_, answer.data() + sent, answer.size() - sent);
            if (written <= 0)
                return;
            sent += static_cast<size_t>(written);
        }
    }
}

} // namespace bench
