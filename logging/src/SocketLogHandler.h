#pragma once

#include <mutex>
#include <netinet/in.h>
#include <string>

#include "LogHandler.h"

// Sends each record's XML text to a TCP collector. Without keep-open every
// record gets a connection of its own; with it one connection is kept and
// reopened once when a send finds it gone.
class SocketLogHandler final : public LogHandler {
public:
    // Throws LoggingException "Log host name is NULL". A name that does not
    // resolve still makes a handler, whose records all fail.
    SocketLogHandler(int minimum, const char *hostName, int port, bool keepOpen);
    ~SocketLogHandler() override;

    bool Publish(LogRecord *record) override;

private:
    // A new socket connected to the collector; -1 on failure.
    int Connect() const;
    bool SendKept(const char *text, size_t length);
    void CloseKept();

    std::string hostName_;
    int port_;
    bool keepOpen_;
    bool resolved_ = false;
    sockaddr_in address_{};
    std::mutex keptMutex_; // guards keptSocket_ and its reconnect
    int keptSocket_ = -1;
};
