/*
 * Moves calls made on other threads onto the receiver object's thread and blocks the caller until
 * they have run. BlockingCaller::Call posts the work as a queued lambda, then waits on changed_
 * until the lambda sets its done flag or closing_ is set. BeginClosing wakes every waiter and
 * makes later calls return at once without posting. QueuedJobSink and QueuedNotifier wrap each
 * call to their target in Call.
 */
#include "tarrowin_ui/QueuedSink.h"

#include <QThread>
#include <memory>

namespace tarrowin::ui {

void BlockingCaller::Call(std::function<void()> work) {
    // On the receiver's own thread, queuing and then waiting would deadlock, because that thread
    // could not run its queue while blocked here.
    if (QThread::currentThread() == receiver_->thread()) {
        work();
        return;
    }
    auto done = std::make_shared<bool>(false);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (closing_) {
            return;
        }
    }
    // The work runs only while the receiver lives; the flag is shared, so a
    // caller that gave up leaves nothing dangling.
    QMetaObject::invokeMethod(
        receiver_,
        [this, done, work = std::move(work)] {
            work();
            {
                std::lock_guard<std::mutex> lock(mutex_);
                *done = true;
            }
            changed_.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return *done || closing_; });
}

void BlockingCaller::BeginClosing() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
}

bool BlockingCaller::Closing() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return closing_;
}

void QueuedJobSink::OnDeviceError(unsigned port, unsigned long code) {
    caller_.Call([this, port, code] { target_.OnDeviceError(port, code); });
}

void QueuedJobSink::OnDeviceState(unsigned port, int state) {
    caller_.Call([this, port, state] { target_.OnDeviceState(port, state); });
}

void QueuedNotifier::ShowError(const std::string &title, const std::string &text) {
    caller_.Call([this, title, text] { prompt_.TitledError(title, text); });
}

} // namespace tarrowin::ui
