#pragma once
// One flashing job for one phone on one port. Built from the station's
// event sink, the logger, the image set and the slot's mode word, it either
// runs the boot-ROM stage on a worker thread of its own, or holds the
// partition-stage operations that the station's download thread calls.

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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
    using Descriptor = FlashXmlParser::_tagPartitionDescriptor;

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

    // Partition stage, called in this order by the station's download thread
    // with the slot's loader. The int results are 0 for success; every
    // operation walks the profile's partition list of the job's own image set.
    static constexpr unsigned long kErrorCleanPartition = 0x2701;
    static constexpr int kResultCleanFailed = 1;
    static constexpr int kResultCommandTooLong = 4;
    static constexpr int kResultBadBackupName = 5;
    // A size or start text that names no number; the loaders refuse such a start the same way.
    static constexpr int kResultBadNumber = 6;
    static constexpr int kResultProfileNotLoaded = 14;
    // No pre-step: 0.
    int ProcessXMLScriptFilePre(LoaderBase *loader);
    // Backs the partitions marked 'b' or 'd' up into <program folder>/Diag<port>.
    bool UploadReserveParameters(LoaderBase *loader);
    // Erases the partitions that will be written or restored.
    int CleanPartition(LoaderBase *loader);
    // Writes the backups of the partitions marked 'b' back.
    bool RestoreReserveParameters(LoaderBase *loader);
    // Sends the commands of the entries named "oem" (any case).
    int ProcessXMLScriptCommand(LoaderBase *loader);
    // Writes or reads back every ordinary partition.
    int ProcessXMLScriptFileEx(LoaderBase *loader);
    // Writes or reads back the RPMB entries.
    int ProcessXMLScriptRpmbFileEx(LoaderBase *loader);
    // Auto-close and reset, as the post-action text says.
    int ProcessXMLScriptFilePost(LoaderBase *loader);
    // Loads a profile and writes all its partitions (not used by the station).
    int ProcessXMLScriptFile_Simple(LoaderBase *loader, const std::string &profile);
    // Does nothing: 0.
    int ProcessXMLScriptFile(LoaderBase *loader, const std::string &text);
    // Orders descriptors by their start address.
    static bool CompareAddress(const Descriptor &first, const Descriptor &second);

    // Image preparation at "Start", on the caller's thread. Failures are shown
    // through the user notifier and give a total of 0.
    static uint64_t CalculateTotalImageSizeEx(ImageInfo *imageInfo, bool checkFiles);
    // Do nothing: 0.
    static uint64_t CalculateTotalImageSize(const std::string &first, const std::string &second);
    static uint64_t CalculateTotaApImageSize(const std::string &text);
    // Applies <parent of image folder>/variants/<image folder name>.
    static bool GetFileFromVariants(ImageInfo *imageInfo);
    // Fills start addresses and sizes from gpt.bin after checking its CRCs.
    static bool GetAddressFromGpt(const std::string &gptPath, std::vector<Descriptor> &partitions);
    // Converts a sparse image into "<source>.raw" with simg2img, unless the
    // ".ts" stamp shows the raw image was made from this very source.
    static bool GenerateRawFile(const std::string &source, const std::string &unusedFolder);
    // 0 stamp current, 1 stale or missing, -1 stamp unreadable.
    static int CompareTsFile(const std::string &source);
    // Writes "<source>.ts" for the source's current modification time; 0 or -1.
    static int UpdateTsFile(const std::string &source);
    // 1 sparse image, 0 not, -1 unreadable.
    static int IsExt4(const std::string &path);
    // Splits boot and recovery into kernel and ramdisk files; 0 or -1.
    static int CheckBootImage(const std::string &unusedFirst, const std::string &unusedSecond,
                              std::vector<Descriptor> &partitions);
    // Starts boot_unpack from the program folder on image; true once both
    // "<image>_kernel" and "<image>_ramdisk" are there.
    static bool GenerateBootFiles(const std::string &image);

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

    void Log(LoaderBase *loader, int severity, int line, const char *format, ...)
        __attribute__((format(printf, 5, 6)));
    int WritePartition(LoaderBase *loader, Descriptor &partition, uint64_t size);
    int ReadPartition(LoaderBase *loader, Descriptor &partition);
    int WriteRpmb(LoaderBase *loader, const Descriptor &partition);
    int ReadRpmb(LoaderBase *loader, Descriptor &partition);
    int RestoreOne(LoaderBase *loader, const Descriptor &partition);

    std::shared_ptr<FlashJobState> m_pState;
};
