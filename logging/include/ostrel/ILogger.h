#pragma once

#include <cstdint>

#include "ostrel/Export.h"
#include "ostrel/LogRecord.h"
#include "ostrel/LogTypes.h"

// A named logger, handed out by LogManager. The order of the virtual
// operations is the contract between the libraries: keep it.
class OSTREL_API ILogger {
public:
    virtual ~ILogger() = default;
    virtual const char *GetName() = 0;
    // Hands the record to each handler whose kind bit is in mask.
    virtual bool Publish(unsigned mask, LogRecord *record) = 0;
    // Formats a message printf-style (at most 8192 characters) and publishes
    // it as one record.
    virtual bool Log(unsigned mask, int severity, const char *file, int line, unsigned detail, bool forced,
                     const char *format, ...) __attribute__((format(printf, 8, 9))) = 0;
    // kind: one LogHandlerKind bit. target, param and option depend on it:
    //   File:         file name,            use stderr (low byte), append (low byte)
    //   CallBack:     user data,            LogCallback address,   -
    //   Socket:       host name,            port (low 16 bits),    keep open (low byte)
    //   MessageQueue: const wchar_t* path,  -,                     -
    virtual bool AddHandler(unsigned kind, bool xml, int minimum, const char *target, intptr_t param,
                            int option) = 0;
    virtual int GetIndent() = 0;
    virtual int SetIndent(int depth) = 0;
    virtual void Indent() = 0;
    // Never goes below 0; returns the depth after the call.
    virtual int Unindent() = 0;
};
