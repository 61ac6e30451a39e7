#pragma once
#include <QEvent>

namespace rfcal::ui {

// A control's command to its dialog: the control id and the notification
// code, as a click on a static sends it.
class CommandEvent : public QEvent {
public:
    CommandEvent(int id, int code) : QEvent(EventType()), id_(id), code_(code) {}
    static QEvent::Type EventType();
    int Id() const { return id_; }
    int Code() const { return code_; }

private:
    int id_;
    int code_;
};

} // namespace rfcal::ui
