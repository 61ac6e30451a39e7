#pragma once

#include "ostrel/Export.h"
#include "ostrel/ILogger.h"

// The process-wide registry of named loggers. It owns every logger it holds.
class OSTREL_API LogManager {
public:
    // The logger of that name (exact bytes), created when missing; null for a
    // null name. Every call re-reads the [Logging] settings of the program's
    // own ini file.
    static ILogger *GetLogger(const char *name);
    // Registers a logger of the caller's; false when null or when one of that
    // name is registered. On success the registry owns it.
    static bool SetLogger(ILogger *logger);
    // Deletes a registered logger; an unknown pointer changes nothing.
    static void ReleaseLogger(ILogger *logger);
    static void ReleaseAllLoggers();

    LogManager() = default;
    LogManager(const LogManager &) = default;
    LogManager &operator=(const LogManager &other);
};
