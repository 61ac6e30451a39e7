#include "tarrowin/JobStarter.h"

#include <system_error>
#include <thread>

#include "kestrant/LoaderException.h"
#include "tarrowin/DownloadThread.h"
#include "tarrowin/LoaderSource.h"
#include "tarrowin/ModeWord.h"
#include "tarrowin/Progress.h"
#include "tarrowin/StationLog.h"
#include "vrdn/platform/clock.h"

namespace tarrowin {

namespace {
constexpr uint32_t kStopPollMs = 10;

void ReapRetired(StationState &station) {
    auto &retired = station.retired;
    for (auto it = retired.begin(); it != retired.end();) {
        it = (*it)->Ended() ? retired.erase(it) : it + 1;
    }
}
} // namespace

JobStarter::JobStarter(StationState &station) : station_(station) {}

LoaderBase *JobStarter::TakeLoader(int slotIndex) {
    SlotRecord &slot = station_.slots[slotIndex];
    LoaderBase *loader = nullptr;
    try {
        loader = station_.loaders->GetLoader(station_.portSetting, station_.Logger(),
                                             slot.modeWord.load(kSlotOrder));
    } catch (const LoaderException &) {
        loader = nullptr;
    }
    if (!loader) {
        FailSlot(slot);
        return nullptr;
    }
    loader->RegisterUpdateProgressEventHandler(static_cast<UpdateProgressEventHandler>(&UpdateProgress));
    return loader;
}

void JobStarter::FailSlot(SlotRecord &slot) {
    StationLog(station_.Logger(), Severity::Fatal, __LINE__,
               "[Port%d]Tarrowin->Failed to create a handler for the Kestrant.", slot.Port());
    slot.SetState(PortState::Failed);
}

void JobStarter::DropJob(int slotIndex) {
    std::unique_ptr<JobHandle> &job = station_.jobs[slotIndex];
    if (job) {
        if (!job->Ended()) {
            job->Stop();
        }
        if (job->Ended()) {
            job.reset();
        } else {
            station_.retired.push_back(std::move(job));
        }
    }
    ReapRetired(station_);
}

std::unique_ptr<FlashDevice> JobStarter::NewDevice(int slotIndex, const char *stage) {
    if (station_.closing.load()) {
        return nullptr;
    }
    SlotRecord &slot = station_.slots[slotIndex];
    ILogger *logger = station_.Logger();
    const int port = slot.Port();
    StationLog(logger, Severity::Info, __LINE__, "[Port%d]Tarrowin->begin %s thread%d", port, stage, slotIndex);
    DropJob(slotIndex);
    const uint32_t modeWord = slot.modeWord.load(kSlotOrder);
    station_.portSetting.portNumber = port;
    station_.portSetting.portKind = mode::Kind(modeWord);
    LoaderBase *loader = TakeLoader(slotIndex);
    if (!loader) {
        return nullptr;
    }
    auto device = std::make_unique<FlashDevice>(station_.sink.load(), logger, station_.images, modeWord);
    device->m_pLoader = loader;
    return device;
}

void JobStarter::InitDownloadModeThreads(int slotIndex) {
    SlotRecord &slot = station_.slots[slotIndex];
    slot.percent.store(0, kSlotOrder);
    std::lock_guard<std::mutex> lock(station_.mutex);
    std::unique_ptr<FlashDevice> device = NewDevice(slotIndex, "InitDownloadModeThreads");
    if (!device) {
        return;
    }
    ILogger *logger = station_.Logger();
    const int port = slot.Port();
    slot.otp.store(mode::OtpBlank(static_cast<uint32_t>(device->GetMode())), kSlotOrder);
    slot.byteCounter.store(0, kSlotOrder);
    station_.jobs[slotIndex] = std::make_unique<JobHandle>(std::move(device), JobHandle::Kind::BootRom);
    JobHandle &job = *station_.jobs[slotIndex];
    job.Job().Create(0);
    const bool started = job.Job().m_hStartedEvent->WaitFor(vrdn::platform::ScaledMs(kStartedWaitMs));
    job.SetStarted(started);
    if (started) {
        StationLog(logger, Severity::Info, __LINE__,
                   "[Port%d]Tarrowin->finish InitDownloadModeThreads thread%d", port, slotIndex);
        return;
    }
    FailSlot(slot);
    // A loader given to a job that never ran would stay in the library's
    // cache and be handed to this port's next stage whatever it asks for.
    job.Stop();
    if (job.Ended()) {
        if (LoaderBase *left = job.Job().m_pLoader.Take()) {
            station_.loaders->ReleaseLoader(left);
        }
    }
}

void JobStarter::LaunchDownload(int slotIndex) {
    SlotRecord &slot = station_.slots[slotIndex];
    slot.SetState(PortState::Working);
    slot.percent.store(0, kSlotOrder);
    std::lock_guard<std::mutex> lock(station_.mutex);
    std::unique_ptr<FlashDevice> device = NewDevice(slotIndex, "LaunchDownload");
    if (!device) {
        return;
    }
    ILogger *logger = station_.Logger();
    const int port = slot.Port();
    auto job = std::make_unique<JobHandle>(std::move(device), JobHandle::Kind::Partition);
    DownloadContext context;
    context.window = station_.sink.load();
    context.logger = logger;
    context.images = &station_.images;
    context.loaders = station_.loaders;
    context.stage = station_.stage;
    context.control = job->Control();
    FlashDevice *raw = &job->Job();
    try {
        // The thread waits at its gate until it is stored in the job.
        raw->m_pThread = std::make_unique<std::thread>([raw, context] {
            context.control->WaitGate();
            DownloadThread(raw, context);
            context.control->MarkEnded();
        });
    } catch (const std::system_error &) {
        station_.loaders->ReleaseLoader(raw->m_pLoader.Take());
        FailSlot(slot);
        return;
    }
    job->Control()->OpenGate();
    station_.jobs[slotIndex] = std::move(job);
    StationLog(logger, Severity::Info, __LINE__, "[Port%d]Tarrowin->finish LaunchDownload thread%d", port,
               slotIndex);
}

bool JobStarter::StopAllJobs(StationState &station, uint32_t waitMs) {
    std::vector<JobHandle *> all;
    for (auto &job : station.jobs) {
        if (job) {
            all.push_back(job.get());
        }
    }
    for (auto &job : station.retired) {
        all.push_back(job.get());
    }
    // Every port is interrupted first, so the jobs end side by side.
    for (JobHandle *job : all) {
        if (!job->Ended()) {
            job->Control()->BeginStopping();
            job->Job().m_pLoader.Interrupt();
        }
    }
    for (JobHandle *job : all) {
        if (!job->Ended()) {
            job->Stop();
        }
    }
    bool allEnded = true;
    for (uint32_t waited = 0;; waited += kStopPollMs) {
        allEnded = true;
        for (JobHandle *job : all) {
            allEnded = allEnded && job->Ended();
        }
        if (allEnded || waited >= waitMs) {
            break;
        }
        vrdn::platform::SleepMs(kStopPollMs);
    }
    for (auto &job : station.jobs) {
        if (job && job->Ended()) {
            job.reset();
        }
    }
    ReapRetired(station);
    return allEnded;
}

} // namespace tarrowin
