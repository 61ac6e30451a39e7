#pragma once
// The default context's notifier: the one the station installs, or, without
// a user interface, the log and stderr.

#include <atomic>

#include "kestrant/IUserNotifier.h"

namespace kestrant {

class NotifierSlot : public IUserNotifier {
public:
    // Null restores the log-and-stderr default.
    void Install(IUserNotifier *notifier) { m_pInstalled.store(notifier); }
    IUserNotifier &Current();
    void ShowError(const std::string &title, const std::string &text) override;

private:
    std::atomic<IUserNotifier *> m_pInstalled{nullptr};
};

} // namespace kestrant
