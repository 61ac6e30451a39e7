/*
 * Supplies the process-wide user notifier. It is the one stored by SetUserNotifier if there is
 * one, and otherwise a static notifier that writes each error to the library log and to stderr.
 */
#include <atomic>
#include <cstdio>

#include "LibraryLog.h"
#include "kestrant/ICaptionWindow.h"
#include "kestrant/IUserNotifier.h"

IUserNotifier::~IUserNotifier() = default;
ICaptionWindow::~ICaptionWindow() = default;

namespace {

// Without a user interface a message goes to the log and to stderr.
class LogNotifier : public IUserNotifier {
public:
    void ShowError(const std::string &title, const std::string &text) override {
        kestrant::LibraryLog(kestrant::kSeverityError, "%s: %s", title.c_str(), text.c_str());
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    }
};

LogNotifier &DefaultNotifier() {
    static LogNotifier notifier;
    return notifier;
}

// The pointer is not owned. Storing nullptr returns UserNotifier to the default.
std::atomic<IUserNotifier *> g_notifier{nullptr};

} // namespace

void SetUserNotifier(IUserNotifier *notifier) { g_notifier.store(notifier); }

IUserNotifier &UserNotifier() {
    IUserNotifier *notifier = g_notifier.load();
    return notifier ? *notifier : DefaultNotifier();
}
