/*
 * Delivers records to a caller's function: filter, format into a stack buffer, then call the
 * function with the user data and the text.
 */
#include "CallBackLogHandler.h"

#include "ostrel/LoggingException.h"

CallBackLogHandler::CallBackLogHandler(LogCallback callback, int minimum, bool xml, void *userData)
    : LogHandler(LogHandlerKind::CallBack, xml, minimum), callback_(callback), userData_(userData) {
    if (callback == nullptr) {
        throw LoggingException("Log callback function is NULL");
    }
}

bool CallBackLogHandler::Publish(LogRecord *record) {
    if (!Passes(record)) {
        return true;
    }
    char text[kBufferSize];
    size_t length = 0;
    if (!FormatInto(record, text, &length)) {
        return false;
    }
    // A throwing callback counts as a failed delivery instead of unwinding into the logger.
    try {
        callback_(userData_, text);
    } catch (...) {
        return false;
    }
    return true;
}
