#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vrdn::testing {

// A TCP collector on 127.0.0.1 at a port the system picks. It accepts every
// connection and keeps each one's bytes apart, in accept order.
class LoopbackTcpSink {
public:
    struct Connection {
        std::string bytes;
        bool peerClosed = false; // the other side closed or reset it
    };
    using Connections = std::vector<Connection>;

    LoopbackTcpSink(); // listening when constructed
    ~LoopbackTcpSink();
    LoopbackTcpSink(const LoopbackTcpSink &) = delete;
    LoopbackTcpSink &operator=(const LoopbackTcpSink &) = delete;

    uint16_t Port() const { return port_; }

    Connections Snapshot() const;
    // Waits until done(snapshot) holds; false at the limit.
    bool WaitUntil(const std::function<bool(const Connections &)> &done,
                   std::chrono::milliseconds limit) const;
    bool WaitForConnections(size_t count, std::chrono::milliseconds limit) const;
    // Waits until the bytes of all connections together reach total.
    bool WaitForBytes(size_t total, std::chrono::milliseconds limit) const;

    // Closes every open connection from our side, as a collector that went
    // away would; keeps listening for new ones. Returns once they are closed.
    void CloseConnections();

private:
    void Run();
    void Wake();

    int listener_ = -1;
    int wake_ = -1;
    uint16_t port_ = 0;
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    Connections connections_;    // guarded by lock_
    bool stop_ = false;          // guarded by lock_
    unsigned closeRequests_ = 0; // guarded by lock_
    unsigned closesDone_ = 0;    // guarded by lock_
    std::thread thread_;
};

} // namespace vrdn::testing
