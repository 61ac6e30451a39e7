#pragma once
// A flashing job as its worker sees it, co-owned by the job and the worker
// so that nothing the worker touches is freed under it, even when the job is
// deleted while a detached worker is still ending: the job's own image set,
// its mode word and loader, the worker's life cycle, the job's voice and the
// boot-ROM stage.

#include <memory>

#include "BootRomStage.h"
#include "JobReporter.h"
#include "JobRunner.h"
#include "LibraryContext.h"
#include "kestrant/IJobEventSink.h"
#include "kestrant/ImageInfo.h"
#include "kestrant/JobLoader.h"

struct FlashJobState {
    FlashJobState(IJobEventSink *sink, ILogger *logger, const ImageInfo &imageInfoIn, unsigned long modeIn);

    // The worker's body: the gate, the started event, Execute, and the end of
    // a stage that threw.
    void RunWorker();
    // The boot-ROM stage on the job's loader, then the loader is released.
    void Execute();

    ImageInfo imageInfo;
    const unsigned long mode;
    JobLoader loader;
    kestrant::JobRunner runner;
    kestrant::JobReporter reporter;
    kestrant::BootRomStage bootRom;
    // The process's folders, notifier and captions; its lines go to the
    // job's own logger.
    const kestrant::LibraryContext context;
};
