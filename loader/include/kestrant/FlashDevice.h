#pragma once
// One flashing job for one phone on one port. Built from the station's
// event sink, the logger, the image set and the slot's mode word, it either
// runs the boot-ROM stage on a worker thread of its own, or holds the
// partition-stage operations that the station's download thread calls.

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "kestrant/AutoResetEvent.h"
#include "kestrant/Export.h"
#include "kestrant/IJobEventSink.h"
#include "kestrant/ImageInfo.h"
#include "kestrant/JobLoader.h"
#include "kestrant/LoaderBase.h"
#include "ostrel/ILogger.h"

struct FlashJobState;

class KESTRANT_API FlashDevice {
public:
    // Create flag: the worker waits at its start until Resume.
    static constexpr int kCreateSuspended = 0x4;
    // How long Destroy waits for a running worker.
    static constexpr uint32_t kDestroyWaitMs = 3000;
    static constexpr uint32_t kDestroyPauseMs = 10;
    static constexpr uint32_t kStagePauseMs = 500;

    // Error code families of the boot-ROM stage (the download's result is added).
    static constexpr unsigned long kErrorPortNotReady = 1;
    static constexpr unsigned long kErrorOtp = 0x500;
    static constexpr unsigned long kErrorBootRomList = 0x1000;
    static constexpr unsigned long kErrorPreloader = 0x1100;
    static constexpr unsigned long kErrorFlashDriver = 0x1200;
    static constexpr unsigned long kErrorUBoot = 0x1300;

    FlashDevice(IJobEventSink *sink, ILogger *logger, const ImageInfo &imageInfo, unsigned long modeWord);
    FlashDevice(const FlashDevice &) = delete;
    FlashDevice &operator=(const FlashDevice &) = delete;
    virtual ~FlashDevice();

    // Starts the worker once; further calls do nothing.
    virtual void Create(int flags);
    // Stops the worker: waits for it at most kDestroyWaitMs, then leaves it
    // to end by itself. On the worker's own thread it only marks it finished.
    virtual void Destroy();
    // The boot-ROM stage on the job's loader, then the loader is released.
    virtual void Execute();
    // Threads cannot be suspended here; logged and ignored.
    virtual void Suspend();
    // Lets a worker created suspended start.
    virtual void Resume();

    static unsigned DownloadThread(void *job);
    void DoExecute();
    // Reports code and then the failed state.
    void HandleError(unsigned port, unsigned long code);
    bool OpenPort();
    bool WriteDevinfo(const std::string &file);
    bool ReadDevinfo(const std::string &file);

    void SetBootRom(bool on);
    bool InBootRom() const;
    void SetPreAbi(bool on);
    bool InPreAbi() const;
    void LoadOtpImages(bool on);
    bool LoadOtpImages() const;
    void BootRomV2(bool on);
    bool BootRomV2() const;
    void PollLoader(bool on);
    bool PollLoader() const;

    // The job's own copy of the image set, its logger, mode word and sink
    // (null once cleared: the job will never run).
    ImageInfo &GetImageInfo();
    ILogger *GetLogger() const;
    unsigned long GetMode() const;
    IJobEventSink *GetSink() const;

    // Events exist from construction to the end of both job and worker.
    std::shared_ptr<AutoResetEvent> m_hKillEvent;
    std::shared_ptr<AutoResetEvent> m_hStartedEvent;
    std::shared_ptr<AutoResetEvent> m_hFinishedEvent;
    // Set by the station before the job starts; shared with the worker.
    JobLoader m_pLoader;
    // The worker, or the station's own download thread.
    std::unique_ptr<std::thread> m_pThread;

protected:
    bool StartDownloadEx(LoaderBase *loader);
    bool StartDownload(LoaderBase *loader);

private:
    explicit FlashDevice(std::shared_ptr<FlashJobState> state);

    std::shared_ptr<FlashJobState> m_pState;
};
