/*
 * Forwards error boxes to an atomically installed notifier, or prints "title: text" to stderr;
 * Current gives the installed one or the slot itself.
 */
#include "NotifierSlot.h"

#include <cstdio>

IUserNotifier::~IUserNotifier() = default;

namespace kestrant {

IUserNotifier &NotifierSlot::Current() {
    IUserNotifier *installed = m_pInstalled.load();
    return installed ? *installed : *this;
}

void NotifierSlot::ShowError(const std::string &title, const std::string &text) {
    if (IUserNotifier *installed = m_pInstalled.load()) {
        installed->ShowError(title, text);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
}

} // namespace kestrant
