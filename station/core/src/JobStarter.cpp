/*
 * Creates, tracks and stops the per-slot flashing jobs of a Station. NewDevice drops the slot's
 * old job, points the shared port setting at the slot's port and kind, and takes a loader.
 * InitDownloadModeThreads then starts a boot-ROM job and waits for it to start, while
 * LaunchDownload runs DownloadThread on a new thread behind the job's gate. jobs_ holds each
 * slot's current handle and retired_ holds replaced handles whose threads had not ended; mutex_
 * guards both, along with portSetting_.
 */
#include "tarrowin/JobStarter.h"

#include <system_error>
#include <thread>

#include "kestrant/LoaderException.h"
#include "tarrowin/CallbackTable.h"
#include "tarrowin/DownloadThread.h"
#include "tarrowin/LoaderSource.h"
#include "tarrowin/Station.h"
#include "tarrowin/StationLog.h"
#include "vrdn/formats/ModeWord.h"
#include "vrdn/platform/clock.h"

namespace tarrowin {

namespace {
constexpr uint32_t kStopPollMs = 10;
} // namespace

JobStarter::JobStarter(Station &station) : station_(station) {
    // These are defaults until NewDevice sets the port number and kind for each job.
    portSetting_.portNumber = 1;
    portSetting_.baudRate = kDefaultBaudRate;
    portSetting_.parity = 0;
    portSetting_.dataBits = kDefaultDataBits;
    portSetting_.stopBits = 0;
    portSetting_.flowControl = 0;
    portSetting_.portKind = Port::kKindUnknown;
}

JobStarter::~JobStarter() { FreeAll(); }

Port::PortSetting JobStarter::PortSetting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return portSetting_;
}

void JobStarter::ForgetPortKind() {
    std::lock_guard<std::mutex> lock(mutex_);
    portSetting_.portKind = Port::kKindUnknown;
}

std::shared_ptr<JobHandle> JobStarter::Job(int slotIndex) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_[slotIndex];
}

std::vector<std::shared_ptr<JobHandle>> JobStarter::Retired() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return retired_;
}

// Runs with mutex_ held and reads the portSetting_ that NewDevice has just set; a LoaderException
// counts as no loader.
LoaderBase *JobStarter::TakeLoader(int slotIndex, uint32_t modeWord) {
    Slot &slot = station_.SlotAt(slotIndex);
    LoaderBase *loader = nullptr;
    try {
        loader = station_.Loaders().GetLoader(portSetting_, station_.Logger(), modeWord);
    } catch (const LoaderException &) {
        loader = nullptr;
    }
    if (!loader) {
        FailSlot(slot);
        return nullptr;
    }
    loader->RegisterUpdateProgressEventHandler(&CallbackTable::UpdateProgress);
    return loader;
}

void JobStarter::FailSlot(Slot &slot) {
    StationLog(station_.Logger(), Severity::Fatal, __LINE__,
               "[Port%d]Tarrowin->Failed to create a handler for the Kestrant.", slot.Port());
    slot.JobNotStarted();
}

// The caller holds mutex_. Dropping an ended handle here lets its destructor free the job without
// waiting.
void JobStarter::ReapRetired() {
    for (auto it = retired_.begin(); it != retired_.end();) {
        it = (*it)->Ended() ? retired_.erase(it) : it + 1;
    }
}

void JobStarter::DropJob(int slotIndex) {
    std::shared_ptr<JobHandle> job = std::move(jobs_[slotIndex]);
    if (job) {
        if (!job->Ended()) {
            job->Stop();
        }
        // A job still running after Stop is kept in retired_, so its handle isn't destroyed under
        // its own thread; later reaps and StopAllJobs look at it again.
        if (!job->Ended()) {
            retired_.push_back(std::move(job));
        }
    }
    ReapRetired();
}

std::unique_ptr<FlashDevice> JobStarter::NewDevice(int slotIndex, const char *stage) {
    // While the station is closing, no new job is made and the slot's old one stays in place.
    if (Closing()) {
        return nullptr;
    }
    Slot &slot = station_.SlotAt(slotIndex);
    ILogger *logger = station_.Logger();
    const int port = slot.Port();
    StationLog(logger, Severity::Info, __LINE__, "[Port%d]Tarrowin->begin %s thread%d", port, stage,
               slotIndex);
    DropJob(slotIndex);
    const uint32_t modeWord = slot.ModeWord();
    portSetting_.portNumber = port;
    // The port kind comes from the slot's mode word, so TakeLoader asks for a loader of that kind.
    portSetting_.portKind = static_cast<int>(vrdn::formats::ModeWord(modeWord).PortKind());
    LoaderBase *loader = TakeLoader(slotIndex, modeWord);
    if (!loader) {
        return nullptr;
    }
    auto device = std::make_unique<FlashDevice>(station_.Sink(), logger, station_.Images(), modeWord);
    device->m_pLoader = loader;
    return device;
}

void JobStarter::ReleaseUnusedLoader(JobHandle &job) {
    // A loader given to a job that never ran would stay in the library's
    // cache and be handed to this port's next stage whatever it asks for.
    job.Stop();
    // A boot-ROM job whose start was never seen counts as ended, so its loader can be taken back
    // here.
    if (job.Ended()) {
        if (LoaderBase *left = job.Job().m_pLoader.Take()) {
            station_.Loaders().ReleaseLoader(left);
        }
    }
}

void JobStarter::InitDownloadModeThreads(int slotIndex) {
    Slot &slot = station_.SlotAt(slotIndex);
    slot.BeginBootRomJob();
    // bootRomTurn_ lets only one boot-ROM start run at a time across slots. It is taken before
    // mutex_, and mutex_ is let go during the start wait.
    std::lock_guard<std::mutex> turn(bootRomTurn_);
    std::shared_ptr<JobHandle> job;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::unique_ptr<FlashDevice> device = NewDevice(slotIndex, "InitDownloadModeThreads");
        if (!device) {
            return;
        }
        slot.BootRomJobCreated();
        job =
            std::make_shared<JobHandle>(std::move(device), JobHandle::Kind::BootRom, station_.Context().time);
        jobs_[slotIndex] = job;
        job->Job().Create(0);
    }
    // Waits outside mutex_, so Job, StopAllJobs and other slots are not blocked meanwhile.
    const bool started = job->Job().m_hStartedEvent->WaitFor(station_.Context().time.Ms(kStartedWaitMs));
    job->SetStarted(started);
    std::lock_guard<std::mutex> lock(mutex_);
    if (started) {
        StationLog(station_.Logger(), Severity::Info, __LINE__,
                   "[Port%d]Tarrowin->finish InitDownloadModeThreads thread%d", slot.Port(), slotIndex);
        return;
    }
    FailSlot(slot);
    // A job replaced during the wait was stopped by its replacement.
    if (jobs_[slotIndex] == job) {
        ReleaseUnusedLoader(*job);
    }
}

void JobStarter::LaunchDownload(int slotIndex) {
    Slot &slot = station_.SlotAt(slotIndex);
    slot.BeginPartitionJob();
    std::lock_guard<std::mutex> lock(mutex_);
    std::unique_ptr<FlashDevice> device = NewDevice(slotIndex, "LaunchDownload");
    if (!device) {
        return;
    }
    auto job =
        std::make_shared<JobHandle>(std::move(device), JobHandle::Kind::Partition, station_.Context().time);
    // The context is copied into the thread, so its pointers must outlive the job.
    DownloadContext context;
    context.window = station_.Sink();
    context.logger = station_.Logger();
    context.images = &station_.Images();
    context.loaders = &station_.Loaders();
    context.stage = &station_.Stage();
    context.control = job->Control();
    FlashDevice *raw = &job->Job();
    try {
        // The thread waits at its gate until it is stored in the job.
        raw->m_pThread = std::make_unique<std::thread>([raw, context] {
            context.control->WaitGate();
            DownloadThread(raw, context);
            // MarkEnded is what a partition job's Ended and WaitEnded look for.
            context.control->MarkEnded();
        });
    } catch (const std::system_error &) {
        // No thread runs, so the loader is handed back here and the handle is never stored.
        station_.Loaders().ReleaseLoader(raw->m_pLoader.Take());
        FailSlot(slot);
        return;
    }
    job->Control()->OpenGate();
    jobs_[slotIndex] = std::move(job);
    StationLog(station_.Logger(), Severity::Info, __LINE__,
               "[Port%d]Tarrowin->finish LaunchDownload thread%d", slot.Port(), slotIndex);
}

// Holds mutex_ for the whole wait, so other JobStarter calls block until it returns.
bool JobStarter::StopAllJobs(uint32_t waitMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<JobHandle *> all;
    for (auto &job : jobs_) {
        if (job) {
            all.push_back(job.get());
        }
    }
    for (auto &job : retired_) {
        all.push_back(job.get());
    }
    // Every port is interrupted first, so the jobs end side by side.
    for (JobHandle *job : all) {
        if (!job->Ended()) {
            job->Control()->BeginStopping();
            job->Job().m_pLoader.Interrupt();
        }
    }
    // Destroy runs only after every loader has been interrupted.
    for (JobHandle *job : all) {
        if (!job->Ended()) {
            job->Stop();
        }
    }
    bool allEnded = true;
    // waited counts only the sleeps, so the real wait can run longer than waitMs; with waitMs 0
    // the jobs are checked once.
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
    // Slots whose job ended are cleared; jobs that didn't end stay for a later stop.
    for (auto &job : jobs_) {
        if (job && job->Ended()) {
            job.reset();
        }
    }
    ReapRetired();
    return allEnded;
}

void JobStarter::FreeAll() {
    // The handles are moved out under the lock and destroyed when these locals go out of scope, so
    // a destructor waiting on a running job doesn't hold mutex_.
    std::array<std::shared_ptr<JobHandle>, kSlotCount> jobs;
    std::vector<std::shared_ptr<JobHandle>> retired;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs.swap(jobs_);
        retired.swap(retired_);
    }
}

} // namespace tarrowin
