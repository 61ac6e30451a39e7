/*
 * Registers one Qt event type on first use and returns that same type on every call.
 */
#include "calmira_ui/CommandEvent.h"

namespace rfcal::ui {

QEvent::Type CommandEvent::EventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace rfcal::ui
