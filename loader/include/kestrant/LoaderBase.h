#pragma once
// The abstract loader: one phone protocol over one Port. The order of the
// virtual operations is the contract between the library and the flashing
// station, which calls through it: keep it.

#include <cstdint>
#include <memory>

#include "halvex/Port.h"
#include "kestrant/Export.h"
#include "kestrant/LoaderOperations.h"
#include "ostrel/ILogger.h"
#include "pellorin/FlashXmlParser.h"

namespace kestrant {
class Link;
class PortLink;
struct ProtocolCallbacks;
} // namespace kestrant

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
    KESTRANT_LOADER_OPERATIONS(KESTRANT_DECLARE_PURE_OPERATION)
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
    // The link over the loader's port, and what a protocol reports through:
    // the registered progress handler and the loader's log lines.
    KESTRANT_INTERNAL kestrant::Link &PortLink();
    KESTRANT_INTERNAL kestrant::ProtocolCallbacks Callbacks(const char *source, const char *component);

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

private:
    std::unique_ptr<kestrant::PortLink> m_pLink;
};
