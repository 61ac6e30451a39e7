#pragma once
// The abstract loader: one phone protocol over one Port. The order of the
// virtual operations is the contract between the library and the flashing
// station, which calls through it: keep it.

#include <cstdint>

#include "halvex/Port.h"
#include "kestrant/Export.h"
#include "ostrel/ILogger.h"
#include "pellorin/FlashXmlParser.h"

// Called after each piece of data written to the port: the port number and
// the bytes of that piece (not a running total).
using UpdateProgressEventHandler = void (*)(int port, unsigned bytes);

class KESTRANT_API LoaderBase {
public:
    using Descriptor = FlashXmlParser::_tagPartitionDescriptor;

    // Inactivity limits of the buffered read and write.
    static constexpr int kReadTimeoutSeconds = 20;
    static constexpr int kWriteTimeoutSeconds = 10;

    // Results of the common operations.
    static constexpr int kPortReady = 0;
    static constexpr int kPortFailed = 1;
    static constexpr int kClosePortFailed = 15;
    static constexpr int kWriteNoPort = 1;
    static constexpr int kWriteFailed = 2;
    static constexpr int kReadFailed = 3;

    // The port is never touched here: the port library frees its ports.
    virtual ~LoaderBase();

    virtual int GetPort();
    virtual int ClosePort();
    virtual unsigned GetPortNumber();
    virtual int GetPortMode();
    virtual int FlashBuffer(unsigned char *buffer, const Descriptor &descriptor, uint64_t length,
                            int kind) = 0;
    virtual int Flash(const Descriptor &descriptor, int imageKind, uint64_t size) = 0;
    virtual int CleanFlash(const Descriptor &descriptor) = 0;
    virtual int CleanWholeFlash() = 0;
    virtual int CaptureDescriptor(unsigned char *buffer, const Descriptor &descriptor, uint32_t length) = 0;
    virtual int Capture(const Descriptor &descriptor, uint64_t length, int ignored) = 0;
    virtual int USBTargetReset() = 0;
    virtual int USBTargetAutoClose() = 0;
    virtual int USBDirCmd(const char *command) = 0;
    virtual int USBDownloadRpmbKey() = 0;
    virtual int USBUploadIMEIData(unsigned char *buffer, bool twoImeis) = 0;
    virtual int USBUploadIMEIData(bool twoImeis, const char *path) = 0;
    virtual int USBDownloadIMEIData(const unsigned char *buffer, bool twoImeis) = 0;
    virtual int USBDownloadIMEIData(bool twoImeis, const char *path) = 0;
    virtual int USBDownloadKeyBox(const unsigned char *buffer, int ignored) = 0;
    virtual int USBDownloadKeyBox(const char *path) = 0;
    virtual int USBUploadKeyBox(unsigned char *buffer, int ignored) = 0;
    virtual int USBUploadKeyBox(const char *path) = 0;
    virtual int USBDownloadCkdata(const unsigned char *buffer, int ignored) = 0;
    virtual int USBDownloadCkdata(const char *path) = 0;
    virtual int USBUploadCkdata(unsigned char *buffer, int ignored) = 0;
    virtual int USBUploadCkdata(const char *path) = 0;
    virtual int USBDownloadDevInfo(const unsigned char *buffer, int ignored) = 0;
    virtual int USBDownloadDevInfo(const char *path) = 0;
    virtual int USBUploadDevInfo(unsigned char *buffer, int ignored) = 0;
    virtual int USBUploadDevInfo(const char *path) = 0;
    virtual int ReadBuffer(unsigned char *buffer, unsigned length);
    virtual int WriteBuffer(const unsigned char *buffer, unsigned length);
    virtual void RegisterUpdateProgressEventHandler(UpdateProgressEventHandler handler);

    // Not part of the calling contract above.
    UpdateProgressEventHandler GetUpdateProgressEventHandler() const { return m_pUpdateProgressEventHandler; }
    // The port held since construction (null without one); only the loader
    // manager gives it back.
    Port *PortObject() const { return m_pPort; }
    // Breaks off a read or write in progress from another thread.
    void InterruptPort();

protected:
    LoaderBase(const Port::PortSetting &setting, ILogger *logger);
    LoaderBase(const LoaderBase &) = delete;
    LoaderBase &operator=(const LoaderBase &) = delete;

    // Takes the port of the setting from the port library; false when none
    // came back, with exception set when the library threw.
    bool AcquirePort(bool &exception);

    UpdateProgressEventHandler m_pUpdateProgressEventHandler = nullptr;
    Port *m_pPort = nullptr;
    Port::PortSetting m_PortSetting;
    ILogger *m_pLogger = nullptr;
};
