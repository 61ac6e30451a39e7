#include "FlashJobState.h"

#include "LibraryLog.h"
#include "kestrant/LoaderManager.h"

using kestrant::kSeverityInfo;

FlashJobState::FlashJobState(IJobEventSink *sink, ILogger *logger, const ImageInfo &imageInfoIn,
                             unsigned long modeIn)
    : imageInfo(imageInfoIn), mode(modeIn), reporter(sink, logger, runner.StopFlag()),
      bootRom(reporter, imageInfo, modeIn, runner.StopFlag()),
      context(kestrant::LibraryContext::Default().WithLog([logger](int severity, const std::string &text) {
          kestrant::LogTo(logger, severity, "Kestrant", 0, kestrant::NoPortPrefix("Kestrant"), "%s",
                          text.c_str());
      })) {
    // A mode word that names no usable job leaves the job silent: it never runs.
    if (!bootRom.Decode()) {
        reporter.ClearSink();
    }
}

void FlashJobState::RunWorker() {
    if (!runner.PassGate(reporter.Sink() != nullptr)) {
        return;
    }
    try {
        Execute();
    } catch (...) {
        // Logged for the port of the loader the job still holds, which is released only then.
        reporter.Log(loader.Get(), kSeverityInfo, __LINE__, "Catch thread dead");
        if (LoaderBase *held = loader.Take()) {
            try {
                reporter.SendState(held->GetPortNumber(), PortState::Failed);
            } catch (...) {
                // the receiver is what failed; the loader is still released
            }
            LoaderManager::ReleaseLoader(held);
        }
        runner.Finish();
    }
}

void FlashJobState::Execute() {
    LoaderBase *held = loader.Get();
    if (!held) {
        return;
    }
    const unsigned port = held->GetPortNumber();
    reporter.SendState(port, PortState::Working);
    if (!bootRom.Run(held)) {
        reporter.SendState(port, PortState::Failed);
        reporter.Log(held, kSeverityInfo, __LINE__, "Execute fail");
    }
    reporter.Log(held, kSeverityInfo, __LINE__, "Execute():ReleaseLoader");
    LoaderManager::ReleaseLoader(loader.Take());
    runner.Finish(); // the worker's own Destroy: it is finished
}
