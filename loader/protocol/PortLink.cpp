/*
 * Wraps the loader's port calls so each one returns a link result, with exceptions caught instead
 * of thrown.
 */
#include "PortLink.h"

#include "Timing.h"
#include "halvex/Port.h"
#include "kestrant/LoaderBase.h"
#include "ostrel/BaseException.h"

namespace kestrant {

int PortLink::ReadExact(uint8_t *buffer, size_t length) {
    // port_ refers to the loader's own pointer, so it is checked on each call; with no port a read
    // gives kReadFailed, while a write or purge gives kNoPort.
    if (!port_)
        return kReadFailed;
    int result;
    try {
        result = port_->ReadComPortWithTimeout(buffer, static_cast<unsigned>(length),
                                               ScaledSeconds(LoaderBase::kReadTimeoutSeconds));
    } catch (const BaseException &e) {
        // The exception's code, or -1 for any other exception, goes into the log line below; only
        // a port result of 0 counts as success.
        result = e.GetErrorCode();
    } catch (...) {
        result = -1;
    }
    if (result == 0)
        return kOk;
    PROTOCOL_LOG(log_, kSeverityError, "Failed to read buffer. Error = %d", result);
    return kReadFailed;
}

int PortLink::WriteAll(const uint8_t *data, size_t length) {
    if (!port_)
        return kNoPort;
    try {
        return port_->WriteComPortWithTimeout(data, static_cast<unsigned>(length),
                                              ScaledSeconds(LoaderBase::kWriteTimeoutSeconds)) == 0
                   ? kOk
                   : kWriteFailed;
    } catch (...) {
        PROTOCOL_LOG(log_, kSeverityError, "Invalid handle. Failed to write buffer.");
        return kWriteFailed;
    }
}

int PortLink::Purge() {
    if (!port_)
        return kNoPort;
    try {
        // Clear's own result is passed back unchanged.
        return port_->Clear();
    } catch (...) {
        return kWriteFailed;
    }
}

} // namespace kestrant
