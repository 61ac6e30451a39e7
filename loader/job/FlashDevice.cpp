// The exported job: a facade over the worker's shared state (runner,
// reporter, boot-ROM stage), the partition stage and the image preparation,
// built with the job's context; the static entry points, which are given no
// logger, take the process's default one.

#include "kestrant/FlashDevice.h"

#include "FlashJobState.h"
#include "ImagePreparation.h"
#include "LibraryContext.h"
#include "LibraryLog.h"
#include "PartitionStage.h"
#include "SparseConversion.h"
#include "Timing.h"
#include "ostrel/LogHelper.h"

namespace {

// The level at which the destructor's scope trace below is logged.
constexpr unsigned kDestructorTraceLevel = LogHelper::kDuration;

using kestrant::kSeverityInfo;
using kestrant::kSeverityVerbose;
using kestrant::LibraryContext;

// A partition stage is built for each call from the shared state's reporter, image set and job
// context, so every partition entry point works on the same image set the worker uses.
kestrant::PartitionStage StageOf(FlashJobState &state) {
    return kestrant::PartitionStage(state.reporter, state.imageInfo, state.context);
}

// Built afresh for each call, always with the process's default context and never with the job's.
kestrant::ImagePreparation Preparation() { return kestrant::ImagePreparation(LibraryContext::Default()); }

} // namespace

IJobEventSink::~IJobEventSink() = default;

// The state is created here, and the delegated constructor copies its event handles and loader
// slot out of it.
FlashDevice::FlashDevice(IJobEventSink *sink, ILogger *logger, const ImageInfo &imageInfo,
                         unsigned long modeWord)
    : FlashDevice(std::make_shared<FlashJobState>(sink, logger, imageInfo, modeWord)) {}

// The handles are the runner's shared events, and m_pLoader shares the state's loader slot, so
// both the job and the worker see one loader.
FlashDevice::FlashDevice(std::shared_ptr<FlashJobState> state)
    : m_hKillEvent(state->runner.killEvent), m_hStartedEvent(state->runner.startedEvent),
      m_hFinishedEvent(state->runner.finishedEvent), m_pLoader(state->loader), m_pState(std::move(state)) {}

FlashDevice::~FlashDevice() {
    // The trace logs entry to and exit from the destructor through the job's own logger.
    LogHelper trace("FlashDevice::~FlashDevice", m_pState->reporter.Logger(), kDestructorTraceLevel);
    // Only a worker that has not finished is stopped; Destroy resets m_pThread, so the join below
    // then finds no thread.
    if (m_pThread && !m_pState->runner.Finished()) {
        m_pState->reporter.Log(m_pLoader.Get(), kSeverityInfo, __LINE__, "~FlashDevice()=>Destroy()");
        Destroy();
        m_pState->reporter.Log(m_pLoader.Get(), kSeverityInfo, __LINE__, "Destroy()=>~FlashDevice()");
    }
    if (m_pThread && m_pThread->joinable()) {
        // When the job is deleted from its own worker thread, that thread cannot join itself, so
        // it is detached and ends on its own, keeping the shared state alive.
        if (m_pThread->get_id() == std::this_thread::get_id()) {
            m_pThread->detach();
        } else {
            m_pThread->join(); // it has finished its work and is only returning
        }
    }
}

// A second Create is a no-op. With kCreateSuspended the gate stays closed, and the worker waits in
// PassGate until Resume or Destroy opens it.
void FlashDevice::Create(int flags) {
    if (m_pThread) {
        return;
    }
    m_pState->runner.Arm((flags & kCreateSuspended) != 0);
    // The thread captures its own copy of the shared pointer, so the state outlives the job object
    // if the thread is detached.
    std::shared_ptr<FlashJobState> state = m_pState;
    m_pThread = std::make_unique<std::thread>([state] {
        state->RunWorker();
        // Marked only after RunWorker returns, so Finished() turns true once the worker is on its
        // way out.
        state->runner.MarkFinished();
    });
}

void FlashDevice::Destroy() {
    if (!m_pThread) {
        return;
    }
    kestrant::JobRunner &runner = m_pState->runner;
    // Destroy called from the worker itself, for example from a sink callback, cannot wait for its
    // own thread. It only marks the runner finished, and the destructor later detaches the thread.
    if (m_pThread->get_id() == std::this_thread::get_id()) {
        runner.MarkFinished();
        return;
    }
    LoaderBase *loader = m_pLoader.Get();
    kestrant::JobReporter &reporter = m_pState->reporter;
    reporter.Log(loader, kSeverityVerbose, __LINE__, "Destroy():m_pThread == true");
    // Stop sets the stop flag, which silences reports, and opens the gate so a suspended worker
    // can leave. Interrupt then breaks a port call that is blocking.
    runner.Stop();
    m_pLoader.Interrupt();
    // Waits without any library lock: the worker may need one to release its loader.
    if (!runner.WaitFinished(vrdn::platform::ScaledMs(kDestroyWaitMs))) {
        // A thread is never killed: the worker keeps the shared state, ends at
        // its next stop check or failing read and releases its loader itself.
        reporter.Log(loader, kSeverityVerbose, __LINE__, "Destroy()=>TerminateThread()");
        // After the detach joinable() is false, so the join below is skipped.
        m_pThread->detach();
        reporter.Log(loader, kSeverityVerbose, __LINE__, "TerminateThread()=>Destroy()");
    }
    // The pause comes after the wait and before the join.
    kestrant::Pause(kDestroyPauseMs);
    if (m_pThread->joinable()) {
        m_pThread->join();
    }
    // Reset here, so a second Destroy and the destructor both find no thread.
    m_pThread.reset();
    // The kill event is set last, after the thread has been joined or detached.
    runner.SignalKill();
}

void FlashDevice::Execute() { m_pState->Execute(); }

// Only logs. The gate can hold back only a worker that has not yet started.
void FlashDevice::Suspend() {
    m_pState->reporter.Log(m_pLoader.Get(), kSeverityVerbose, __LINE__,
                           "Suspend(): a running thread cannot be suspended.");
}

// Opens the same gate that Stop opens; a worker that is not waiting at it is unaffected.
void FlashDevice::Resume() { m_pState->runner.Open(); }

// Runs the worker body for the job passed as an untyped pointer, then returns 0 in every case.
unsigned FlashDevice::DownloadThread(void *job) {
    static_cast<FlashDevice *>(job)->DoExecute();
    return 0;
}

void FlashDevice::DoExecute() { m_pState->RunWorker(); }

void FlashDevice::HandleError(unsigned port, unsigned long code) {
    m_pState->reporter.HandleError(port, code);
}

// Runs the boot-ROM stage straight on the given loader, on the caller's thread. It goes through no
// gate and sends none of the state reports that Execute sends.
bool FlashDevice::StartDownloadEx(LoaderBase *loader) { return m_pState->bootRom.Run(loader); }

// Ignores the loader and returns true.
bool FlashDevice::StartDownload(LoaderBase *) { return true; }

// True only when there is a loader and its GetPort returns 0; with no loader it is false.
bool FlashDevice::OpenPort() {
    LoaderBase *loader = m_pLoader.Get();
    return loader && loader->GetPort() == 0;
}

// False with no loader; otherwise true only when the loader's download returns 0. ReadDevinfo
// follows the same rule for the upload.
bool FlashDevice::WriteDevinfo(const std::string &file) {
    LoaderBase *loader = m_pLoader.Get();
    return loader && loader->USBDownloadDevInfo(file.c_str()) == 0;
}

bool FlashDevice::ReadDevinfo(const std::string &file) {
    LoaderBase *loader = m_pLoader.Get();
    return loader && loader->USBUploadDevInfo(file.c_str()) == 0;
}

// The step flags live in the boot-ROM stage that the worker runs, so these setters change what
// that stage's next Run does.
void FlashDevice::SetBootRom(bool on) { m_pState->bootRom.steps.bootRom = on; }
bool FlashDevice::InBootRom() const { return m_pState->bootRom.steps.bootRom; }
void FlashDevice::SetPreAbi(bool on) { m_pState->bootRom.steps.preAbi = on; }
bool FlashDevice::InPreAbi() const { return m_pState->bootRom.steps.preAbi; }
void FlashDevice::LoadOtpImages(bool on) { m_pState->bootRom.steps.loadOtpImages = on; }
bool FlashDevice::LoadOtpImages() const { return m_pState->bootRom.steps.loadOtpImages; }
void FlashDevice::BootRomV2(bool on) { m_pState->bootRom.steps.bootRomV2 = on; }
bool FlashDevice::BootRomV2() const { return m_pState->bootRom.steps.bootRomV2; }
void FlashDevice::PollLoader(bool on) { m_pState->bootRom.steps.pollLoader = on; }
bool FlashDevice::PollLoader() const { return m_pState->bootRom.steps.pollLoader; }

ImageInfo &FlashDevice::GetImageInfo() { return m_pState->imageInfo; }
ILogger *FlashDevice::GetLogger() const { return m_pState->reporter.Logger(); }
unsigned long FlashDevice::GetMode() const { return m_pState->mode; }
IJobEventSink *FlashDevice::GetSink() const { return m_pState->reporter.Sink(); }

// Forwards the variadic arguments as a va_list to the reporter, which formats them and adds the
// port prefix.
void FlashDevice::Log(LoaderBase *loader, int severity, int line, const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    m_pState->reporter.LogV(loader, severity, line, format, arguments);
    va_end(arguments);
}

// The partition stage.

int FlashDevice::ProcessXMLScriptFilePre(LoaderBase *) { return 0; }
// Each partition call below builds a fresh stage and returns its result unchanged.
bool FlashDevice::UploadReserveParameters(LoaderBase *loader) {
    return StageOf(*m_pState).UploadReserveParameters(loader);
}
int FlashDevice::CleanPartition(LoaderBase *loader) { return StageOf(*m_pState).CleanPartition(loader); }
bool FlashDevice::RestoreReserveParameters(LoaderBase *loader) {
    return StageOf(*m_pState).RestoreReserveParameters(loader);
}
int FlashDevice::ProcessXMLScriptCommand(LoaderBase *loader) {
    return StageOf(*m_pState).ProcessXMLScriptCommand(loader);
}
int FlashDevice::ProcessXMLScriptFileEx(LoaderBase *loader) {
    return StageOf(*m_pState).ProcessXMLScriptFileEx(loader);
}
int FlashDevice::ProcessXMLScriptRpmbFileEx(LoaderBase *loader) {
    return StageOf(*m_pState).ProcessXMLScriptRpmbFileEx(loader);
}
int FlashDevice::ProcessXMLScriptFilePost(LoaderBase *loader) {
    return StageOf(*m_pState).ProcessXMLScriptFilePost(loader);
}
int FlashDevice::ProcessXMLScriptFile_Simple(LoaderBase *loader, const std::string &profile) {
    return StageOf(*m_pState).ProcessXMLScriptFile_Simple(loader, profile);
}
// Ignores its arguments and returns 0.
int FlashDevice::ProcessXMLScriptFile(LoaderBase *, const std::string &) { return 0; }
// A start that names no number is no address 0: it sorts after every
// number, and such entries are equivalent among themselves.
bool FlashDevice::CompareAddress(const Descriptor &first, const Descriptor &second) {
    uint64_t a = 0;
    uint64_t b = 0;
    const bool firstIsNumber = kestrant::ReadHexNumber(first.startAddress, a);
    const bool secondIsNumber = kestrant::ReadHexNumber(second.startAddress, b);
    // A number on one side only decides the order at once: the number sorts first.
    if (firstIsNumber != secondIsNumber) {
        return firstIsNumber;
    }
    // When neither start reads as a number, both orders give false, so such entries are
    // equivalent. Two numbers compare by value.
    return firstIsNumber && a < b;
}
int FlashDevice::WritePartition(LoaderBase *loader, Descriptor &partition, uint64_t size) {
    return StageOf(*m_pState).WritePartition(loader, partition, size);
}
int FlashDevice::ReadPartition(LoaderBase *loader, Descriptor &partition) {
    return StageOf(*m_pState).ReadPartition(loader, partition);
}
int FlashDevice::WriteRpmb(LoaderBase *loader, const Descriptor &partition) {
    return StageOf(*m_pState).WriteRpmb(loader, partition);
}
int FlashDevice::ReadRpmb(LoaderBase *loader, Descriptor &partition) {
    return StageOf(*m_pState).ReadRpmb(loader, partition);
}
int FlashDevice::RestoreOne(LoaderBase *loader, const Descriptor &partition) {
    return StageOf(*m_pState).RestoreOne(loader, partition);
}

// The image preparation.

uint64_t FlashDevice::CalculateTotalImageSizeEx(ImageInfo *imageInfo, bool checkFiles) {
    // A null image set gives a total of 0.
    return imageInfo ? Preparation().TotalImageSize(*imageInfo, checkFiles) : 0;
}
// Both of these ignore their arguments and return 0.
uint64_t FlashDevice::CalculateTotalImageSize(const std::string &, const std::string &) { return 0; }
uint64_t FlashDevice::CalculateTotaApImageSize(const std::string &) { return 0; }
bool FlashDevice::GetFileFromVariants(ImageInfo *imageInfo) {
    // A null image set gives false.
    return imageInfo && Preparation().ApplyVariants(*imageInfo);
}
bool FlashDevice::GetAddressFromGpt(const std::string &gptPath, std::vector<Descriptor> &partitions) {
    return kestrant::ImagePreparation::AddressesFromGpt(gptPath, partitions);
}
// The second argument is ignored.
bool FlashDevice::GenerateRawFile(const std::string &source, const std::string &) {
    return kestrant::SparseConversion(LibraryContext::Default()).GenerateRawFile(source);
}
int FlashDevice::CompareTsFile(const std::string &source) {
    return kestrant::SparseConversion::CompareStamp(source);
}
int FlashDevice::UpdateTsFile(const std::string &source) {
    return kestrant::SparseConversion::UpdateStamp(source);
}
// Returns the result of the sparse check on the path.
int FlashDevice::IsExt4(const std::string &path) { return kestrant::SparseConversion::IsSparse(path); }
// Only the partition list is used; both path arguments are ignored.
int FlashDevice::CheckBootImage(const std::string &, const std::string &,
                                std::vector<Descriptor> &partitions) {
    return Preparation().CheckBootImage(partitions);
}
// Passes the image path straight to the preparation step.
bool FlashDevice::GenerateBootFiles(const std::string &image) {
    return Preparation().GenerateBootFiles(image);
}
