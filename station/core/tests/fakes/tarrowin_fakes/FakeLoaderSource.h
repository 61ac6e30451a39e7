/*
 * An ILoaderSource whose answer field picks, at each call, between a new FakeLoader, null and a
 * thrown LoaderException. The source owns each loader it makes in loaders, so loaders outlive
 * their release. ReleaseLoader only records the pointer, so tests compare released against loaders
 * by count or by identity. Each method takes the same mutex, since jobs on several threads ask and
 * release at once.
 */
#pragma once
// Hands out fake loaders (or null, or a LoaderException) and records what
// comes back.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "kestrant/LoaderException.h"
#include "tarrowin/LoaderSource.h"
#include "tarrowin_fakes/FakeLoader.h"

namespace tarrowin::fakes {

class FakeLoaderSource : public ILoaderSource {
public:
    enum class Answer { Loader, Null, Throw };

    LoaderBase *GetLoader(const Port::PortSetting &setting, ILogger *logger,
                          unsigned long modeWord) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // Logged before the answer is checked, so a Null or Throw request still shows up with its
        // port, kind and mode word.
        requests.push_back({setting.portNumber, setting.portKind, modeWord});
        if (answer == Answer::Null) {
            return nullptr;
        }
        if (answer == Answer::Throw) {
            throw LoaderException("Invalid port number!");
        }
        loaders.push_back(std::make_unique<FakeLoader>(setting.portNumber, logger));
        // Runs on each new loader before it is handed out, so a test can preset GetPort answers or
        // the erase result.
        if (prepare) {
            prepare(*loaders.back());
        }
        return loaders.back().get();
    }
    void ReleaseLoader(LoaderBase *loader) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // Nothing is deleted; the loader stays in loaders, so WasReleased can still compare its
        // pointer.
        released.push_back(loader);
    }
    size_t ReleasedCount() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return released.size();
    }
    bool WasReleased(const LoaderBase *loader) const {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const LoaderBase *l : released) {
            if (l == loader) {
                return true;
            }
        }
        return false;
    }

    struct Request {
        int port;
        int kind;
        unsigned long modeWord;
    };
    Answer answer = Answer::Loader;
    std::function<void(FakeLoader &)> prepare;
    std::vector<Request> requests;
    std::vector<std::unique_ptr<FakeLoader>> loaders;
    std::vector<LoaderBase *> released;

private:
    mutable std::mutex mutex_;
};

} // namespace tarrowin::fakes
