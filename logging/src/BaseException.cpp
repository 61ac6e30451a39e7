/*
 * Implements BaseException: the constructors check the message length first, and every path that
 * stores a message or code goes through Assign, which copies into the fixed buffer.
 */
#include "ostrel/BaseException.h"

#include <cstring>

namespace {
constexpr const char *kTooLong = "Exception error message too long";
}

BaseException::BaseException(const char *message) : BaseException(message, kNoCode) {}

BaseException::BaseException(const char *message, int code) {
    // Checked before anything is kept: an over-long message replaces this
    // exception by the complaint about it.
    if (message != nullptr && std::strlen(message) > kMaxMessage) {
        // The complaint is short enough to pass this check, so this throw cannot recurse.
        throw BaseException(kTooLong, kNoCode);
    }
    Assign(message, code);
}

BaseException::BaseException(const BaseException &other) { Assign(other.message_, other.code_); }

BaseException &BaseException::operator=(const BaseException &other) {
    if (this != &other) {
        Assign(other.message_, other.code_);
    }
    return *this;
}

BaseException::~BaseException() = default;

const char *BaseException::GetErrorMessage() const { return message_; }

int BaseException::GetErrorCode() const { return code_; }

void BaseException::Assign(const char *message, int code) {
    // A null message is stored as empty text; every caller has already kept length within
    // kMaxMessage, so message_[length] stays inside the buffer.
    size_t length = message == nullptr ? 0 : std::strlen(message);
    std::memcpy(message_, message == nullptr ? "" : message, length);
    message_[length] = '\0';
    code_ = code;
}
