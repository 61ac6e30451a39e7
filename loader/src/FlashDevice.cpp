/*
 * Runs a flash job over a FlashJobState shared by shared_ptr. The main constructor decodes the
 * mode word into the job's flags. Create starts a thread that runs RunWorker and sets threadDone.
 * Destroy sets stop, opens the gate, interrupts the loader and waits a bounded time, detaching the
 * thread if it does not end. Because the worker holds its own copy of the state, a detached worker
 * keeps it alive, and the accessors only read or write flags in it.
 */
#include "kestrant/FlashDevice.h"

#include "JobState.h"
#include "LibraryLog.h"
#include "Timing.h"
#include "ostrel/LogHelper.h"

namespace {

// Layout of the mode word: device type in bits 24-31, a selector nibble in bits 12-15, kind in
// bits 0-3.
constexpr unsigned long kDeviceTypeShift = 24;
constexpr unsigned long kNibbleShift = 12;
constexpr unsigned long kByteMask = 0xFF;
constexpr unsigned long kNibbleMask = 0xF;
constexpr unsigned kNeverRunsType = 5;
constexpr unsigned kBootRomV2Type = 4;
constexpr unsigned kDestructorTraceLevel = LogHelper::kDuration;
constexpr uint32_t kWaitSliceMs = 20;

using kestrant::kSeverityInfo;
using kestrant::kSeverityVerbose;

// Decodes the mode word into the steps of the job; a word that names no
// usable job clears the sink, so the job never runs.
void DecodeMode(FlashJobState &state) {
    // Example: 0x04001000 gives type 4 and nibble 1, so bootRomV2 is set. 0x00001004 gives type 0,
    // nibble 1 and kind 4: loadOtpImages is set when the image info does OTP, otherwise bootRom.
    const unsigned type = static_cast<unsigned>((state.mode >> kDeviceTypeShift) & kByteMask);
    const unsigned nibble = static_cast<unsigned>((state.mode >> kNibbleShift) & kNibbleMask);
    const unsigned kind = static_cast<unsigned>(state.mode & kNibbleMask);
    if (type == kNeverRunsType) {
        state.sink = nullptr;
        return;
    }
    // Type 4 accepts only nibbles 1, 6 and 7; only nibble 1 sets a flag.
    if (type == kBootRomV2Type) {
        if (nibble == 1) {
            state.bootRomV2 = true;
        } else if (nibble != 6 && nibble != 7) {
            state.sink = nullptr;
        }
        return;
    }
    // All other types: 1 chooses boot ROM or OTP loading, 4 sets boot ROM, 5 sets pre-ABI, 6 runs
    // with no flag, and anything else clears the sink.
    switch (nibble) {
    case 1:
        if (!state.imageInfo.DoOTP()) {
            state.bootRom = true;
        } else if (kind == 1 || kind == 4) {
            state.loadOtpImages = true;
        }
        break;
    case 4:
        state.bootRom = true;
        break;
    case 5:
        state.preAbi = true;
        break;
    case 6:
        break;
    default:
        state.sink = nullptr;
        break;
    }
}

} // namespace

IJobEventSink::~IJobEventSink() = default;

FlashDevice::FlashDevice(IJobEventSink *sink, ILogger *logger, const ImageInfo &imageInfo,
                         unsigned long modeWord)
    : FlashDevice(std::make_shared<FlashJobState>(sink, logger, imageInfo, modeWord)) {
    // Decoding runs only here, so a device built from an existing state keeps that state's flags.
    DecodeMode(*m_pState);
}

FlashDevice::FlashDevice(std::shared_ptr<FlashJobState> state)
    : m_hKillEvent(state->killEvent), m_hStartedEvent(state->startedEvent),
      m_hFinishedEvent(state->finishedEvent), m_pLoader(state->loader), m_pState(std::move(state)) {}

// A thread that has not set threadDone is stopped through Destroy first. A thread still joinable
// afterwards is joined, or detached when the destructor runs on that same thread, since a thread
// cannot join itself.
FlashDevice::~FlashDevice() {
    LogHelper trace("FlashDevice::~FlashDevice", m_pState->logger, kDestructorTraceLevel);
    if (m_pThread && !m_pState->threadDone.load()) {
        kestrant::JobLog(*m_pState, m_pLoader.Get(), kSeverityInfo, __LINE__, "~FlashDevice()=>Destroy()");
        Destroy();
        kestrant::JobLog(*m_pState, m_pLoader.Get(), kSeverityInfo, __LINE__, "Destroy()=>~FlashDevice()");
    }
    if (m_pThread && m_pThread->joinable()) {
        if (m_pThread->get_id() == std::this_thread::get_id()) {
            m_pThread->detach();
        } else {
            m_pThread->join(); // it has finished its work and is only returning
        }
    }
}

// A second Create is a no-op. The gate is set under gateMutex before the thread exists, so with
// kCreateSuspended the worker waits for Resume.
void FlashDevice::Create(int flags) {
    if (m_pThread) {
        return;
    }
    {
        std::lock_guard<std::mutex> guard(m_pState->gateMutex);
        m_pState->gateOpen = (flags & kCreateSuspended) == 0;
    }
    std::shared_ptr<FlashJobState> state = m_pState;
    // The lambda captures its own shared_ptr, so the state outlives this object if the thread is
    // detached.
    m_pThread = std::make_unique<std::thread>([state] {
        kestrant::RunWorker(state);
        state->threadDone = true;
    });
}

void FlashDevice::Destroy() {
    if (!m_pThread) {
        return;
    }
    // Called on the worker itself, Destroy only marks threadDone, because waiting or joining here
    // would block on itself.
    if (m_pThread->get_id() == std::this_thread::get_id()) {
        m_pState->threadDone = true;
        return;
    }
    LoaderBase *loader = m_pLoader.Get();
    kestrant::JobLog(*m_pState, loader, kSeverityVerbose, __LINE__, "Destroy():m_pThread == true");
    // Stop is raised and the gate opened, then waiters are notified, so a worker parked at the
    // gate wakes and sees the stop.
    m_pState->stop = true;
    {
        std::lock_guard<std::mutex> guard(m_pState->gateMutex);
        m_pState->gateOpen = true;
    }
    m_pState->gateChanged.notify_all();
    m_pLoader.Interrupt();

    // Waits without any library lock: the worker may need one to release its loader.
    const uint32_t limit = vrdn::platform::ScaledMs(kDestroyWaitMs);
    bool ended = false;
    for (uint32_t waited = 0; !ended && waited < limit; waited += kWaitSliceMs) {
        ended = m_pState->threadDone.load() || m_pState->finishedEvent->WaitFor(kWaitSliceMs);
    }
    // One last check catches a worker that finished during the final slice.
    ended = ended || m_pState->threadDone.load();
    if (!ended) {
        // A thread is never killed: the worker keeps the shared state, ends at
        // its next stop check or failing read and releases its loader itself.
        kestrant::JobLog(*m_pState, loader, kSeverityVerbose, __LINE__, "Destroy()=>TerminateThread()");
        m_pThread->detach();
        kestrant::JobLog(*m_pState, loader, kSeverityVerbose, __LINE__, "TerminateThread()=>Destroy()");
    }
    // After the pause the thread is joined only if it was not detached above. The kill event is
    // set on both paths.
    kestrant::Pause(kDestroyPauseMs);
    if (m_pThread->joinable()) {
        m_pThread->join();
    }
    m_pThread.reset();
    m_pState->killEvent->Set();
}

// Runs the job on the caller's thread, without the worker or its gate.
void FlashDevice::Execute() { kestrant::RunExecute(*m_pState); }

// Only logs; the gate is not closed.
void FlashDevice::Suspend() {
    kestrant::JobLog(*m_pState, m_pLoader.Get(), kSeverityVerbose, __LINE__,
                     "Suspend(): a running thread cannot be suspended.");
}

// Opens the gate and wakes the worker whether or not it was created suspended.
void FlashDevice::Resume() {
    {
        std::lock_guard<std::mutex> guard(m_pState->gateMutex);
        m_pState->gateOpen = true;
    }
    m_pState->gateChanged.notify_all();
}

// Thread entry that takes the FlashDevice as an untyped pointer and runs the worker on its state.
unsigned FlashDevice::DownloadThread(void *job) {
    static_cast<FlashDevice *>(job)->DoExecute();
    return 0;
}

void FlashDevice::DoExecute() { kestrant::RunWorker(m_pState); }

void FlashDevice::HandleError(unsigned port, unsigned long code) {
    kestrant::HandleError(*m_pState, port, code);
}

// The boot-ROM stage result decides the return value; the plain StartDownload always succeeds.
bool FlashDevice::StartDownloadEx(LoaderBase *loader) { return kestrant::RunBootRomStage(*m_pState, loader); }

bool FlashDevice::StartDownload(LoaderBase *) { return true; }

bool FlashDevice::OpenPort() {
    LoaderBase *loader = m_pLoader.Get();
    // A null loader gives false; GetPort signals success with 0.
    return loader && loader->GetPort() == 0;
}

bool FlashDevice::WriteDevinfo(const std::string &file) {
    LoaderBase *loader = m_pLoader.Get();
    // Writes device info from the file through the loader's file form; any nonzero result gives
    // false.
    return loader && loader->USBDownloadDevInfo(file.c_str()) == 0;
}

bool FlashDevice::ReadDevinfo(const std::string &file) {
    LoaderBase *loader = m_pLoader.Get();
    return loader && loader->USBUploadDevInfo(file.c_str()) == 0;
}

// These accessors read and write the shared state directly, so the worker sees changes at once.
void FlashDevice::SetBootRom(bool on) { m_pState->bootRom = on; }
bool FlashDevice::InBootRom() const { return m_pState->bootRom; }
void FlashDevice::SetPreAbi(bool on) { m_pState->preAbi = on; }
bool FlashDevice::InPreAbi() const { return m_pState->preAbi; }
void FlashDevice::LoadOtpImages(bool on) { m_pState->loadOtpImages = on; }
bool FlashDevice::LoadOtpImages() const { return m_pState->loadOtpImages; }
void FlashDevice::BootRomV2(bool on) { m_pState->bootRomV2 = on; }
bool FlashDevice::BootRomV2() const { return m_pState->bootRomV2; }
void FlashDevice::PollLoader(bool on) { m_pState->pollLoader = on; }
bool FlashDevice::PollLoader() const { return m_pState->pollLoader; }

ImageInfo &FlashDevice::GetImageInfo() { return m_pState->imageInfo; }
ILogger *FlashDevice::GetLogger() const { return m_pState->logger; }
unsigned long FlashDevice::GetMode() const { return m_pState->mode; }
IJobEventSink *FlashDevice::GetSink() const { return m_pState->sink.load(); }
