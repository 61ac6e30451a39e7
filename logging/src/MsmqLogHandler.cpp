/*
 * Sends formatted records to an existing POSIX message queue through the functions MessageQueueApi
 * loads. The constructor turns the wide queue path into a queue name and opens the queue
 * write-only and non-blocking. It keeps a share of the API so the close in the destructor still
 * has its function. Publish filters the record, formats it into a stack buffer and sends it as one
 * message at priority 0.
 */
#include "MsmqLogHandler.h"

#include <fcntl.h>

#include "ostrel/LogTypes.h"
#include "ostrel/LoggingException.h"
#include "vrdn/platform/utf8.h"

namespace {

constexpr const char *kBadName = "Failed to get format name of queue";

} // namespace

// Example: L"/logs" and L"logs" both give "/logs". L"/a/b" throws at the second '/', and L"" or
// L"/" leave only "/" and throw at the size check.
std::string MsmqLogHandler::FormatName(const wchar_t *queuePath) {
    std::string name = "/";
    const wchar_t *c = queuePath;
    if (*c == L'/') {
        ++c;
    }
    for (; *c != L'\0'; ++c) {
        if (*c == L'/') {
            throw LoggingException(kBadName);
        }
        // The size is checked after each append, so the name throws as soon as it passes 255
        // bytes.
        if (!vrdn::platform::AppendUtf8(name, static_cast<char32_t>(*c)) || name.size() > kMaxFormatName) {
            throw LoggingException(kBadName);
        }
    }
    if (name.size() == 1) {
        throw LoggingException(kBadName);
    }
    return name;
}

MsmqLogHandler::MsmqLogHandler(const wchar_t *queuePath, int minimum)
    : LogHandler(LogHandlerKind::MessageQueue, true, minimum) {
    if (queuePath == nullptr) {
        throw LoggingException("Queue path is NULL");
    }
    // Get runs before FormatName, so a missing module is reported even for a bad path.
    api_ = ostrel::MessageQueueApi::Get();
    const std::string name = FormatName(queuePath);
    // The queue must exist already: the handler never creates one.
    queue_ = api_->open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (queue_ == static_cast<mqd_t>(-1)) {
        throw LoggingException("Failed to open queue");
    }
    queuePath_ = queuePath;
}

MsmqLogHandler::~MsmqLogHandler() { api_->close(queue_); }

bool MsmqLogHandler::Publish(LogRecord *record) {
    if (!Passes(record)) {
        return true;
    }
    char text[kBufferSize];
    size_t length = 0;
    if (!FormatInto(record, text, &length)) {
        return false;
    }
    // A full queue (EAGAIN) or a record over the queue's message size
    // (EMSGSIZE) loses this record without blocking the logging thread.
    try {
        return api_->send(queue_, text, length, 0) == 0;
    } catch (...) {
        return false;
    }
}
