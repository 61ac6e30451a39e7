#pragma once
// The job's voice: its log lines ("[Port%d]FlashDevice->" for the loader's
// port, "[PortNA]FlashDevice->" without one) and the reports to the
// station. Once the job is being stopped nobody listens: reports are dropped.

#include <atomic>
#include <cstdarg>
#include <string>

#include "kestrant/IJobEventSink.h"
#include "kestrant/LoaderBase.h"
#include "ostrel/ILogger.h"

namespace kestrant {

class JobReporter {
public:
    JobReporter(IJobEventSink *sink, ILogger *logger, const std::atomic<bool> &stopped)
        : m_pSink(sink), m_pLogger(logger), m_Stopped(stopped) {}

    IJobEventSink *Sink() const { return m_pSink.load(); }
    // The job will never run: nothing is reported any more.
    void ClearSink() { m_pSink.store(nullptr); }
    ILogger *Logger() const { return m_pLogger; }

    void Log(LoaderBase *loader, int severity, int line, const char *format, ...)
        __attribute__((format(printf, 5, 6)));
    void LogV(LoaderBase *loader, int severity, int line, const char *format, va_list arguments)
        __attribute__((format(printf, 5, 0)));

    void SendState(unsigned port, int portState);
    void SendError(unsigned port, unsigned long code);
    // The code, then the failed state.
    void HandleError(unsigned port, unsigned long code);

private:
    std::atomic<IJobEventSink *> m_pSink;
    ILogger *m_pLogger;
    const std::atomic<bool> &m_Stopped;
};

} // namespace kestrant
