#pragma once
// Where the library's message boxes go: the station shows them as dialogs,
// tests record them, and the default writes the log and stderr.

#include <string>

#include "kestrant/Export.h"

class KESTRANT_API IUserNotifier {
public:
    virtual ~IUserNotifier();
    // Returns once the user has seen the message (a modal box in the station).
    virtual void ShowError(const std::string &title, const std::string &text) = 0;
};

// Installs the process-wide notifier; null restores the default. The notifier
// must outlive every call that may use it.
KESTRANT_API void SetUserNotifier(IUserNotifier *notifier);
KESTRANT_API IUserNotifier &UserNotifier();
