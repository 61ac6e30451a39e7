#pragma once
// Runs work on a QObject's thread for callers on other threads and waits
// until it has run. Once closing has begun nobody waits: new calls return at
// once and callers already waiting are released.

#include <QObject>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "kestrant/IJobEventSink.h"
#include "kestrant/IUserNotifier.h"
#include "tarrowin/Prompt.h"

namespace tarrowin::ui {

class BlockingCaller {
public:
    explicit BlockingCaller(QObject *receiver) : receiver_(receiver) {}
    // On the receiver's thread the work runs at once.
    void Call(std::function<void()> work);
    void BeginClosing();
    bool Closing() const;

private:
    QObject *receiver_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool closing_ = false;
};

// The two window messages of the jobs, handled on the dialog's thread.
class QueuedJobSink : public IJobEventSink {
public:
    QueuedJobSink(BlockingCaller &caller, IJobEventSink &target) : caller_(caller), target_(target) {}
    void OnDeviceError(unsigned port, unsigned long code) override;
    void OnDeviceState(unsigned port, int state) override;

private:
    BlockingCaller &caller_;
    IJobEventSink &target_;
};

// The loader library's message boxes, shown by the dialog's thread.
class QueuedNotifier : public IUserNotifier {
public:
    QueuedNotifier(BlockingCaller &caller, IPrompt &prompt) : caller_(caller), prompt_(prompt) {}
    void ShowError(const std::string &title, const std::string &text) override;

private:
    BlockingCaller &caller_;
    IPrompt &prompt_;
};

} // namespace tarrowin::ui
