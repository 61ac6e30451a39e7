/*
 * Tests LoopbackTcpSink: each accepted connection keeps its own bytes in accept order, closing
 * connections leaves the listener open, and the waits return false at their limits. Client is a
 * small blocking TCP client to the sink's loopback port.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "vrdn/testing/LoopbackTcpSink.h"

using namespace std::chrono_literals;
using vrdn::testing::LoopbackTcpSink;

namespace {

// A plain client socket, closed at scope end.
class Client {
public:
    explicit Client(uint16_t port) : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        // A failed socket or connect leaves connected_ false.
        connected_ = connect(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    ~Client() { Close(); }
    bool Connected() const { return connected_; }
    bool Send(const std::string &bytes) {
        // MSG_NOSIGNAL turns a send to a closed peer into an error instead of SIGPIPE.
        return send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // True when the other side has closed: a read sees the end.
    bool PeerClosed() {
        pollfd p{fd_, POLLIN, 0};
        char byte;
        // Waits up to five seconds; a recv of zero bytes is the peer's orderly close.
        return poll(&p, 1, 5000) == 1 && recv(fd_, &byte, 1, 0) == 0;
    }
    void Close() {
        if (fd_ >= 0)
            close(fd_);
        // Setting -1 makes a second Close, such as the destructor's, do nothing.
        fd_ = -1;
    }

private:
    int fd_;
    bool connected_ = false;
};

TEST(LoopbackTcpSink, KeepsEachConnectionApart) {
    LoopbackTcpSink sink;
    ASSERT_NE(sink.Port(), 0);
    {
        Client first(sink.Port());
        ASSERT_TRUE(first.Connected());
        // Waiting for the first connection before opening the second fixes their order in the
        // sink.
        ASSERT_TRUE(sink.WaitForConnections(1, 5s));
        Client second(sink.Port());
        ASSERT_TRUE(sink.WaitForConnections(2, 5s));
        ASSERT_TRUE(first.Send("one,"));
        ASSERT_TRUE(second.Send("two"));
        ASSERT_TRUE(first.Send("more"));
        // 4 + 3 + 4 = 11 bytes across both connections.
        ASSERT_TRUE(sink.WaitForBytes(11, 5s));
    }
    ASSERT_TRUE(sink.WaitUntil(
        [](const LoopbackTcpSink::Connections &c) {
            // Leaving the scope closed both clients; the sink must see both ends.
            return c.size() == 2 && c[0].peerClosed && c[1].peerClosed;
        },
        5s));
    auto connections = sink.Snapshot();
    EXPECT_EQ(connections[0].bytes, "one,more");
    EXPECT_EQ(connections[1].bytes, "two");
}

TEST(LoopbackTcpSink, ClosingConnectionsKeepsListening) {
    LoopbackTcpSink sink;
    Client old(sink.Port());
    ASSERT_TRUE(old.Send("before"));
    ASSERT_TRUE(sink.WaitForBytes(6, 5s));
    sink.CloseConnections();
    EXPECT_TRUE(old.PeerClosed());
    Client again(sink.Port());
    ASSERT_TRUE(again.Send("after"));
    // The count includes the closed connection: 6 bytes from before plus 5 from after.
    ASSERT_TRUE(sink.WaitForBytes(11, 5s));
    auto connections = sink.Snapshot();
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_EQ(connections[0].bytes, "before");
    EXPECT_FALSE(connections[0].peerClosed) << "we closed it, not the peer";
    EXPECT_EQ(connections[1].bytes, "after");
}

TEST(LoopbackTcpSink, WaitsEndAtTheLimit) {
    LoopbackTcpSink sink;
    EXPECT_FALSE(sink.WaitForConnections(1, 50ms));
    EXPECT_FALSE(sink.WaitForBytes(1, 50ms));
}

} // namespace
