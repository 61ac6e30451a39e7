/*
 * Keeps the process-wide list of loggers behind one mutex; every operation takes it, and GetLogger
 * also reloads the line-break settings.
 */
#include "ostrel/LogManager.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "LineBreakState.h"
#include "Ostrel.h"

namespace {

// The registry lives from library load to unload; unloading releases every
// logger still registered.
struct Registry {
    std::mutex mutex;
    std::vector<std::unique_ptr<ILogger>> loggers;

    // ReleaseAllLoggers takes the same mutex, so no thread may still hold it when the library
    // unloads.
    ~Registry() { LogManager::ReleaseAllLoggers(); }
};

Registry gRegistry;

bool SameName(ILogger &logger, const char *name) {
    const char *own = logger.GetName();
    // A logger with a null name never matches, so GetLogger creates a new logger instead of
    // returning it.
    return own != nullptr && std::strcmp(own, name) == 0;
}

} // namespace

ILogger *LogManager::GetLogger(const char *name) {
    if (name == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(gRegistry.mutex);
    // Reloading under the registry lock provides the serialisation that LineBreakState::Reload
    // needs.
    ostrel::LineBreakState::Reload();
    for (auto &logger : gRegistry.loggers) {
        if (SameName(*logger, name)) {
            return logger.get();
        }
    }
    gRegistry.loggers.push_back(std::make_unique<Ostrel>(name));
    return gRegistry.loggers.back().get();
}

bool LogManager::SetLogger(ILogger *logger) {
    if (logger == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> lock(gRegistry.mutex);
    const char *name = logger->GetName();
    for (auto &registered : gRegistry.loggers) {
        // The same pointer is refused too: registering it twice would give it two owners.
        if (registered.get() == logger || (name != nullptr && SameName(*registered, name))) {
            return false;
        }
    }
    // The registry takes ownership only after every check passes; a refused logger stays the
    // caller's.
    gRegistry.loggers.emplace_back(logger);
    return true;
}

void LogManager::ReleaseLogger(ILogger *logger) {
    std::lock_guard<std::mutex> lock(gRegistry.mutex);
    for (auto it = gRegistry.loggers.begin(); it != gRegistry.loggers.end(); ++it) {
        if (it->get() == logger) {
            gRegistry.loggers.erase(it);
            return;
        }
    }
}

void LogManager::ReleaseAllLoggers() {
    std::lock_guard<std::mutex> lock(gRegistry.mutex);
    // In registry order, as they were made.
    for (auto &logger : gRegistry.loggers) {
        logger.reset();
    }
    gRegistry.loggers.clear();
}

LogManager &LogManager::operator=(const LogManager &) { return *this; }
