/*
 * The filtering and formatting steps shared by every handler's Publish.
 */
#include "LogHandler.h"

bool LogHandler::Passes(LogRecord *record) const {
    if (record->IsForced()) {
        return true;
    }
    return minimum_ != 0 && record->GetSeverity() >= minimum_;
}

bool LogHandler::FormatInto(LogRecord *record, char *out, size_t *length) const {
    int size = static_cast<int>(kBufferSize);
    // A failed Format and a negative size both mean the text did not fit, so it is not delivered.
    if (record->Format(xml_, out, &size) != 0 || size < 0) {
        return false;
    }
    *length = static_cast<size_t>(size);
    return true;
}
