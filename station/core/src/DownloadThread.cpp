/*
 * Runs one slot's download on the job's thread. Stage walks the partition stage's steps in a fixed
 * order and stops at the first failure with that step's code. States go to the main window, and
 * failures go through the job's sink or, without one, to the window. Afterwards DownloadThread
 * hands the loader back, sets the job's finished event and lets the job destroy itself unless the
 * station is stopping it.
 */
#include "tarrowin/DownloadThread.h"

#include "kestrant/IJobEventSink.h"
#include "tarrowin/StationLog.h"
#include "vrdn/platform/clock.h"

namespace tarrowin {

namespace {

// One stage run: reports go to the main window, failures through the job.
class Stage {
public:
    Stage(FlashDevice &job, LoaderBase &loader, const DownloadContext &context)
        : job_(job), loader_(loader), context_(context), port_(loader.GetPortNumber()) {}

    bool Run();
    void SendState(int state);
    void Log(int severity, int line, const char *text);

private:
    // Reports code, then state 9. A job whose mode word cleared its sink
    // (the fastboot stage) would drop both, leaving the slot working for
    // ever: the main window gets them then.
    void Fail(unsigned long code);
    // The port counts as ready when GetPort returns 0.
    bool PortReady() { return loader_.GetPort() == 0; }
    void Pause() { vrdn::platform::SleepMs(DownloadContext::kPauseMs); }

    FlashDevice &job_;
    LoaderBase &loader_;
    const DownloadContext &context_;
    unsigned port_;
};

void Stage::Log(int severity, int line, const char *text) {
    StationLog(context_.logger, severity, line, "[Port%d]Tarrowin->DownloadThread: %s",
               static_cast<int>(port_), text);
}

void Stage::SendState(int state) {
    // Nothing is reported once the job is stopping.
    if (context_.window && !context_.control->Stopping()) {
        context_.window->OnDeviceState(port_, state);
    }
}

void Stage::Fail(unsigned long code) {
    // Failures during a stop are not reported at all.
    if (context_.control->Stopping()) {
        return;
    }
    if (job_.GetSink()) {
        job_.HandleError(port_, code);
    } else if (context_.window) {
        context_.window->OnDeviceError(port_, code);
        context_.window->OnDeviceState(port_, PortState::Failed);
    }
}

bool Stage::Run() {
    IPartitionStage &stage = *context_.stage;
    LoaderBase *loader = &loader_;
    Log(Severity::Info, __LINE__, "Check if the port is Ready.");
    // The port is checked before any state is sent, so a port that is not ready fails the slot
    // without it ever showing as working.
    if (!PortReady()) {
        Fail(stage_error::kPortNotReady);
        Log(Severity::Error, __LINE__, "Check if the port is Ready ... Failed.");
        return false;
    }
    SendState(PortState::Working);
    if (stage.ProcessXMLScriptFilePre(job_, loader) != 0) {
        Fail(stage_error::kPreStep);
        return false;
    }
    Log(Severity::Info, __LINE__, "Load UploadReserveParameters.");
    // The reserve parameters are uploaded before any erase, so that they can be restored after it.
    if (!stage.UploadReserveParameters(job_, loader)) {
        Fail(stage_error::kBackup);
        return false;
    }
    Log(Severity::Info, __LINE__, "Sleep 100 msec.");
    Pause();
    // A whole-flash erase comes before a partition clean; with neither set there is no erase and
    // no pause.
    if (context_.images->CleanWholePhone()) {
        Log(Severity::Info, __LINE__, "CleanWholePhone.");
        if (loader_.CleanWholeFlash() != 0) {
            Fail(stage_error::kErase);
            return false;
        }
        Log(Severity::Info, __LINE__, "Sleep 100 msec.");
        Pause();
    } else if (context_.images->CleanPhone()) {
        Log(Severity::Info, __LINE__, "CleanPartition.");
        if (stage.CleanPartition(job_, loader) != 0) {
            Fail(stage_error::kErase);
            return false;
        }
        Log(Severity::Info, __LINE__, "Sleep 100 msec.");
        Pause();
    }
    auto checkAgain = [&] {
        if (PortReady()) {
            return true;
        }
        Fail(stage_error::kPortNotReady);
        Log(Severity::Error, __LINE__, "Cheak if the port is Ready ... Failed.");
        return false;
    };
    // The port has to be ready again after the erase; both checks fail with the port-not-ready
    // code.
    if (!checkAgain()) {
        return false;
    }
    Log(Severity::Info, __LINE__, "Load RestoreReserveParameters.");
    if (!checkAgain()) {
        return false;
    }
    if (!stage.RestoreReserveParameters(job_, loader)) {
        Fail(stage_error::kRestore);
        return false;
    }
    // Commands, images, RPMB images and the post action follow in this order, each with its own
    // code, so the slot's error names the step that failed.
    if (stage.ProcessXMLScriptCommand(job_, loader) != 0) {
        Log(Severity::Error, __LINE__, "Failed to do commands in XML file.");
        Fail(stage_error::kCommands);
        return false;
    }
    if (stage.ProcessXMLScriptFileEx(job_, loader) != 0) {
        Log(Severity::Error, __LINE__, "Failed to flash the Android images in XML file.");
        Fail(stage_error::kImages);
        return false;
    }
    if (stage.ProcessXMLScriptRpmbFileEx(job_, loader) != 0) {
        Log(Severity::Error, __LINE__, "Failed to flash the Android Rpmb images in XML file.");
        Fail(stage_error::kRpmb);
        return false;
    }
    Pause();
    if (stage.ProcessXMLScriptFilePost(job_, loader) != 0) {
        Log(Severity::Error, __LINE__, "Failed to do post action.");
        Fail(stage_error::kPostAction);
        return false;
    }
    Log(Severity::Info, __LINE__, "Flash finished. Free the port");
    Log(Severity::Info, __LINE__, "Sleep 100 msec.");
    Pause();
    SendState(PortState::Done);
    return true;
}

} // namespace

unsigned DownloadThread(FlashDevice *job, const DownloadContext &context) {
    bool succeeded = false;
    // A job without a loader skips the stage and counts as failed, but still goes through the end
    // steps.
    if (LoaderBase *loader = job->m_pLoader.Get()) {
        Stage stage(*job, *loader, context);
        try {
            succeeded = stage.Run();
        } catch (...) {
            stage.SendState(PortState::Failed);
            stage.Log(Severity::Info, __LINE__, "Catch thread exception");
            succeeded = false;
        }
    }
    // End steps: the loader goes back, the job is marked finished, and the
    // job's Destroy runs unless the station is already stopping the job.
    if (LoaderBase *held = job->m_pLoader.Take()) {
        context.loaders->ReleaseLoader(held);
    }
    // The finished event is set before Destroy gets its chance to run.
    job->m_hFinishedEvent->Set();
    context.control->UnlessStopping([job] { job->Destroy(); });
    // 1 on success, 0 otherwise.
    return succeeded ? 1 : 0;
}

} // namespace tarrowin
