#pragma once
// What a job's worker uses, co-owned by the job and its worker so that
// nothing the worker touches is freed under it, even when the job is
// deleted while a detached worker is still ending.

#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <memory>
#include <mutex>
#include <string>

#include "kestrant/AutoResetEvent.h"
#include "kestrant/IJobEventSink.h"
#include "kestrant/ImageInfo.h"
#include "kestrant/JobLoader.h"

struct FlashJobState {
    FlashJobState(IJobEventSink *sinkIn, ILogger *loggerIn, const ImageInfo &imageInfoIn,
                  unsigned long modeIn)
        : sink(sinkIn), logger(loggerIn), imageInfo(imageInfoIn), mode(modeIn) {}

    std::atomic<IJobEventSink *> sink;
    ILogger *logger;
    ImageInfo imageInfo;
    unsigned long mode;

    bool bootRom = false;
    bool preAbi = false;
    bool loadOtpImages = false;
    bool bootRomV2 = false;
    bool pollLoader = false;

    JobLoader loader;
    std::shared_ptr<AutoResetEvent> killEvent = std::make_shared<AutoResetEvent>();
    std::shared_ptr<AutoResetEvent> startedEvent = std::make_shared<AutoResetEvent>();
    std::shared_ptr<AutoResetEvent> finishedEvent = std::make_shared<AutoResetEvent>();

    // Set by Destroy: every step of the stage looks at it.
    std::atomic<bool> stop{false};
    // The thread has finished its work (it may still be returning).
    std::atomic<bool> threadDone{false};

    // The start gate of a worker created suspended.
    std::mutex gateMutex;
    std::condition_variable gateChanged;
    bool gateOpen = true;
};

namespace kestrant {

// "[Port%d]FlashDevice->" for the job's loader, "[PortNA]FlashDevice->" without one.
std::string JobPrefix(LoaderBase *loader);
void JobLog(FlashJobState &state, LoaderBase *loader, int severity, int line, const char *format, ...)
    __attribute__((format(printf, 5, 6)));
void JobLogV(FlashJobState &state, LoaderBase *loader, int severity, int line, const char *format,
             va_list arguments) __attribute__((format(printf, 5, 0)));

void SendState(FlashJobState &state, unsigned port, int portState);
void SendError(FlashJobState &state, unsigned port, unsigned long code);
void HandleError(FlashJobState &state, unsigned port, unsigned long code);

// The worker's body, Execute and the boot-ROM stage, on the shared state only.
void RunWorker(const std::shared_ptr<FlashJobState> &state);
void RunExecute(FlashJobState &state);
bool RunBootRomStage(FlashJobState &state, LoaderBase *loader);

} // namespace kestrant
