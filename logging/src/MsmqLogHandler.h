#pragma once

#include <memory>
#include <mqueue.h>
#include <string>

#include "LogHandler.h"
#include "MessageQueueApi.h"

// Sends each record's XML text as one message to an existing POSIX message
// queue. Sends never block: a full queue loses the record.
class MsmqLogHandler final : public LogHandler {
public:
    // Queue names hold one leading '/' and at most this many bytes in all.
    static constexpr size_t kMaxFormatName = 255;

    // Throws LoggingException: "Queue path is NULL", the two module texts,
    // "Failed to get format name of queue", "Failed to open queue".
    MsmqLogHandler(const wchar_t *queuePath, int minimum);
    ~MsmqLogHandler() override;

    bool Publish(LogRecord *record) override;

    // The queue name for a path: UTF-8, with a '/' put in front when missing.
    // Throws "Failed to get format name of queue" for an empty name, a second
    // '/', a name over kMaxFormatName bytes or a text that is not Unicode.
    static std::string FormatName(const wchar_t *queuePath);

private:
    std::wstring queuePath_;
    std::shared_ptr<const ostrel::MessageQueueApi> api_;
    mqd_t queue_;
};
