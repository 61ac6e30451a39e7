#pragma once
#include <optional>
#include <string>

class QWidget;

namespace rfcal::ui {

// The Open and Save As dialogs, behind an interface so tests script them.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The full path chosen, nothing when cancelled.
    virtual std::optional<std::string> ChooseOpenFile(QWidget *owner) = 0;
    // The path chosen, "" when cancelled.
    virtual std::string ChooseSaveFile(QWidget *owner) = 0;
};

// Message boxes with an OK button only and no icon.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void ShowMessage(QWidget *owner, const std::string &text) = 0;
};

} // namespace rfcal::ui
