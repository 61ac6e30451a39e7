#include "SocketLogHandler.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ostrel/LogTypes.h"
#include "ostrel/LoggingException.h"

namespace {

constexpr int kNoSocket = -1;
constexpr unsigned kPortMask = 0xFFFF;

struct SendResult {
    bool complete = false;
    bool partial = false; // some bytes went out before the failure
    int error = 0;
};

// MSG_NOSIGNAL: a collector that went away must not kill the process.
SendResult SendAll(int fd, const char *data, size_t length) {
    SendResult result;
    if (fd < 0) {
        result.error = EBADF;
        return result;
    }
    size_t sent = 0;
    while (sent < length) {
        ssize_t n = ::send(fd, data + sent, length - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            result.error = errno;
            result.partial = sent > 0;
            return result;
        }
        sent += static_cast<size_t>(n);
    }
    result.complete = true;
    return result;
}

// Whether the peer is still there: a closed collector shows as end of file
// (or a reset) to a non-blocking peek, where a send could still succeed into
// the kernel's buffer.
bool PeerOpen(int fd) {
    char byte;
    ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) {
        return true;
    }
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
}

bool IsNotConnected(int error) { return error == ENOTCONN || error == ENOTSOCK || error == EBADF; }

} // namespace

SocketLogHandler::SocketLogHandler(int minimum, const char *hostName, int port, bool keepOpen)
    : LogHandler(LogHandlerKind::Socket, true, minimum), port_(port), keepOpen_(keepOpen) {
    if (hostName == nullptr) {
        throw LoggingException("Log host name is NULL");
    }
    hostName_ = hostName;
    address_.sin_family = AF_INET;
    address_.sin_port = htons(static_cast<uint16_t>(static_cast<unsigned>(port) & kPortMask));
    address_.sin_addr.s_addr = htonl(INADDR_ANY);

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(hostName, nullptr, &hints, &found) == 0 && found != nullptr) {
        address_.sin_addr = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr;
        resolved_ = true;
    }
    if (found != nullptr) {
        ::freeaddrinfo(found);
    }
}

SocketLogHandler::~SocketLogHandler() {
    if (keptSocket_ != kNoSocket) {
        ::shutdown(keptSocket_, SHUT_RDWR);
        ::close(keptSocket_);
    }
}

int SocketLogHandler::Connect() const {
    // 0.0.0.0 would reach the local host on Linux: an unresolved name never
    // connects.
    if (!resolved_) {
        return kNoSocket;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return kNoSocket;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address_), sizeof address_) != 0) {
        ::close(fd);
        return kNoSocket;
    }
    return fd;
}

void SocketLogHandler::CloseKept() {
    if (keptSocket_ != kNoSocket) {
        ::close(keptSocket_);
        keptSocket_ = kNoSocket;
    }
}

bool SocketLogHandler::SendKept(const char *text, size_t length) {
    std::lock_guard<std::mutex> lock(keptMutex_);
    if (keptSocket_ != kNoSocket) {
        SendResult first = PeerOpen(keptSocket_) ? SendAll(keptSocket_, text, length) : SendResult{};
        if (first.complete) {
            return true;
        }
        if (first.partial && !IsNotConnected(first.error)) {
            CloseKept();
            return false;
        }
    }
    // No connection yet, or it went away: one fresh connection and one more
    // send. The old descriptor is closed first so no record goes to a number
    // the system hands out again.
    CloseKept();
    keptSocket_ = Connect();
    if (keptSocket_ == kNoSocket) {
        return false;
    }
    if (!SendAll(keptSocket_, text, length).complete) {
        CloseKept();
        return false;
    }
    return true;
}

bool SocketLogHandler::Publish(LogRecord *record) {
    if (!Passes(record)) {
        return true;
    }
    char text[kBufferSize];
    size_t length = 0;
    if (!FormatInto(record, text, &length)) {
        return false;
    }
    if (keepOpen_) {
        return SendKept(text, length);
    }
    int fd = Connect();
    if (fd == kNoSocket) {
        return false;
    }
    bool sent = SendAll(fd, text, length).complete;
    ::close(fd);
    return sent;
}
