/*
 * Formats the job's log lines with a port prefix and forwards state and error reports to the
 * station's sink. A report is dropped when the sink has been cleared or the runner's stop flag is
 * set. HandleError always sends the code before the failed state.
 */
#include "JobReporter.h"

#include <cstdio>

#include "LibraryLog.h"

namespace kestrant {

namespace {

constexpr const char *kSource = "FlashDevice";
constexpr const char *kComponent = "FlashDevice";

} // namespace

void JobReporter::Log(LoaderBase *loader, int severity, int line, const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    LogV(loader, severity, line, format, arguments);
    va_end(arguments);
}

void JobReporter::LogV(LoaderBase *loader, int severity, int line, const char *format, va_list arguments) {
    // With no logger nothing is formatted, so the variadic arguments are never read.
    if (!m_pLogger) {
        return;
    }
    // vsnprintf truncates a longer message to 4095 characters plus the terminator.
    char message[4096];
    std::vsnprintf(message, sizeof message, format, arguments);
    const std::string prefix =
        loader ? PortPrefix(loader->GetPortNumber(), kComponent) : NoPortPrefix(kComponent);
    LogTo(m_pLogger, severity, kSource, line, prefix, "%s", message);
}

void JobReporter::SendState(unsigned port, int portState) {
    // The sink is read once into a local, so a ClearSink on another thread cannot empty it between
    // the check and the call.
    IJobEventSink *sink = m_pSink.load();
    if (sink && !m_Stopped.load()) {
        sink->OnDeviceState(port, portState);
    }
}

void JobReporter::SendError(unsigned port, unsigned long code) {
    IJobEventSink *sink = m_pSink.load();
    if (sink && !m_Stopped.load()) {
        sink->OnDeviceError(port, code);
    }
}

void JobReporter::HandleError(unsigned port, unsigned long code) {
    SendError(port, code);
    SendState(port, PortState::Failed);
}

} // namespace kestrant
