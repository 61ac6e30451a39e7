#pragma once
// What the station's parts share, built once by whoever composes the
// station (the main dialog, the demo, a test) and handed down: the program
// folder, the logger, the notifier for the loader library's error boxes and
// the scale of the station's waits.

#include <atomic>
#include <string>

#include "kestrant/IUserNotifier.h"
#include "ostrel/ILogger.h"
#include "tarrowin/TimeScale.h"

namespace tarrowin {

struct StationContext {
    std::string programFolder;
    // Null until start-up creates it and again after shutdown released it;
    // every thread logs through it.
    std::atomic<ILogger *> logger{nullptr};
    // Installed for the loader library during the station's life; null: its default.
    IUserNotifier *notifier = nullptr;
    TimeScale time;

    ILogger *Logger() const { return logger.load(); }
};

} // namespace tarrowin
