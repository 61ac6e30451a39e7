/*
 * Runs a loopback TCP collector on one background thread that polls an eventfd, the listener and
 * each accepted connection. Bytes go into connections_ under lock_, and every change signals
 * changed_, which the Wait methods sleep on. Other threads reach the loop only by changing state
 * under the lock and then writing to the eventfd. The destructor sets stop_, and CloseConnections
 * raises closeRequests_ and waits for closesDone_ to catch up.
 */
#include "vrdn/testing/LoopbackTcpSink.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vrdn::testing {

namespace {
constexpr int kBacklog = 64;
constexpr size_t kReadChunk = 65536;
} // namespace

LoopbackTcpSink::LoopbackTcpSink() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, and getsockname then reads the port it chose.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener_ < 0 || wake_ < 0 ||
        bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        listen(listener_, kBacklog) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (listener_ >= 0)
            close(listener_);
        if (wake_ >= 0)
            close(wake_);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Run(); });
}

LoopbackTcpSink::~LoopbackTcpSink() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
    }
    Wake();
    // The join has to come before the descriptors close, because Run still polls them until it
    // sees stop_.
    thread_.join();
    close(listener_);
    close(wake_);
}

void LoopbackTcpSink::Wake() {
    uint64_t one = 1;
    // Each write adds to the eventfd counter, and a single read in Run clears any number of wakes.
    [[maybe_unused]] ssize_t n = write(wake_, &one, sizeof one);
}

void LoopbackTcpSink::Run() {
    std::vector<int> fds;        // open connections
    std::vector<size_t> indexOf; // their index in connections_
    char buffer[kReadChunk];
    for (;;) {
        // Slots 0 and 1 are always the eventfd and the listener, so connection i sits at poll
        // index i + 2.
        std::vector<pollfd> polls{{wake_, POLLIN, 0}, {listener_, POLLIN, 0}};
        for (int fd : fds)
            polls.push_back({fd, POLLIN, 0});
        if (poll(polls.data(), polls.size(), -1) < 0 && errno != EINTR)
            break;
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (stop_)
                break;
            // A close request skips this round's reads and accepts, because polls now names
            // descriptors that were just closed. Entries in connections_ stay as they were.
            if (closeRequests_ != closesDone_) {
                for (int fd : fds)
                    close(fd);
                fds.clear();
                indexOf.clear();
                closesDone_ = closeRequests_;
                uint64_t drained;
                [[maybe_unused]] ssize_t n = read(wake_, &drained, sizeof drained);
                changed_.notify_all();
                continue;
            }
        }
        if (polls[0].revents & POLLIN) {
            uint64_t drained;
            [[maybe_unused]] ssize_t n = read(wake_, &drained, sizeof drained);
        }
        for (size_t i = 2; i < polls.size(); ++i) {
            if (!polls[i].revents)
                continue;
            ssize_t n = recv(polls[i].fd, buffer, sizeof buffer, 0);
            std::lock_guard<std::mutex> hold(lock_);
            // indexOf maps a poll slot to the connection's fixed place in connections_. That place
            // holds because connections_ only grows.
            Connection &connection = connections_[indexOf[i - 2]];
            if (n > 0) {
                connection.bytes.append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                connection.peerClosed = true;
                close(polls[i].fd);
                polls[i].fd = -1;
            }
            changed_.notify_all();
        }
        // Drop the connections closed above, keeping the order of the rest.
        for (size_t i = fds.size(); i-- > 0;) {
            if (polls[i + 2].fd == -1) {
                fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));
                indexOf.erase(indexOf.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        // Accepting after the removal pass keeps fds aligned with polls during that pass. A new
        // connection is polled from the next round onward.
        if (polls[1].revents & POLLIN) {
            int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                std::lock_guard<std::mutex> hold(lock_);
                fds.push_back(fd);
                indexOf.push_back(connections_.size());
                connections_.emplace_back();
                changed_.notify_all();
            }
        }
    }
    for (int fd : fds)
        close(fd);
}

LoopbackTcpSink::Connections LoopbackTcpSink::Snapshot() const {
    std::lock_guard<std::mutex> hold(lock_);
    return connections_;
}

bool LoopbackTcpSink::WaitUntil(const std::function<bool(const Connections &)> &done,
                                std::chrono::milliseconds limit) const {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, limit, [&] { return done(connections_); });
}

bool LoopbackTcpSink::WaitForConnections(size_t count, std::chrono::milliseconds limit) const {
    return WaitUntil([count](const Connections &c) { return c.size() >= count; }, limit);
}

bool LoopbackTcpSink::WaitForBytes(size_t total, std::chrono::milliseconds limit) const {
    return WaitUntil(
        [total](const Connections &c) {
            size_t sum = 0;
            for (const Connection &one : c)
                sum += one.bytes.size();
            return sum >= total;
        },
        limit);
}

void LoopbackTcpSink::CloseConnections() {
    std::unique_lock<std::mutex> hold(lock_);
    unsigned request = ++closeRequests_;
    Wake();
    // Returns once Run has served this request or a later one, so requests made together share one
    // close pass.
    changed_.wait(hold, [&] { return closesDone_ >= request || stop_; });
}

} // namespace vrdn::testing
