#include "ostrel/LogHelper.h"

#include <cstring>

#include "FunctionRecord.h"
#include "vrdn/platform/clock.h"

LogHelper::LogHelper(const char *functionName, ILogger *logger, unsigned flags)
    : logger_(logger), flags_(flags) {
    // With tracing on, a missing logger makes the object inert rather than a
    // crash; a missing name traces as an empty one.
    if (!Active()) {
        return;
    }
    startTick_ = vrdn::platform::TickCount32();
    if (functionName != nullptr) {
        size_t length = strnlen(functionName, kMaxName);
        std::memcpy(name_, functionName, length);
        name_[length] = '\0';
    }
    FunctionEnter enter(name_, logger_->GetIndent(), (flags_ & kTime) != 0);
    logger_->Publish(LogHandlerKind::All, &enter);
    if ((flags_ & kIndent) != 0) {
        logger_->Indent();
    }
}

LogHelper::~LogHelper() noexcept {
    if (!Active()) {
        return;
    }
    try {
        const uint32_t now = vrdn::platform::TickCount32();
        if ((flags_ & kIndent) != 0) {
            logger_->Unindent();
        }
        const int duration = (flags_ & kDuration) != 0 ? static_cast<int>(now - startTick_) : -1;
        FunctionExit exit(name_, logger_->GetIndent(), duration, (flags_ & kTime) != 0);
        logger_->Publish(LogHandlerKind::All, &exit);
    } catch (...) {
        // A destructor may run during unwinding: losing the exit record is
        // better than ending the process.
    }
}

LogHelper &LogHelper::operator=(const LogHelper &other) {
    if (this != &other) {
        std::memcpy(name_, other.name_, sizeof name_);
        logger_ = other.logger_;
        startTick_ = other.startTick_;
        flags_ = other.flags_;
    }
    return *this;
}
