#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace rfcal {

// The controls the dialog exchanges with its members.
struct ControlValues {
    std::string filePath; // the path line
    std::string feedback; // the feedback line
    int littleEndian = 0; // the "Little Endian" box
};

// What the dialog core asks of its window; every call is synchronous. The
// editor shell implements it with widgets, tests with a recording fake, and
// the batch run has none.
class CalFileView {
public:
    virtual ~CalFileView() = default;

    // Shows the members in the controls.
    virtual void ShowControls(const ControlValues &values) = 0;
    // The texts the controls show and the state of the box.
    virtual ControlValues ReadControls() = 0;
    // Sets the field list's row count.
    virtual void SetFieldCount(std::size_t count) = 0;
    // The Save As dialog: the chosen path as the dialog returns it, "" when
    // cancelled.
    virtual std::string ChooseSaveFile() = 0;
    // The Open dialog: the full path chosen, nothing when cancelled.
    virtual std::optional<std::string> ChooseOpenFile() = 0;
    // The window's title.
    virtual void SetTitle(const std::string &title) = 0;
    // Puts the text on the clipboard.
    virtual void CopyToClipboard(const std::string &text) = 0;
    // A message box with an OK button only and no icon.
    virtual void ShowMessage(const std::string &text) = 0;
    // Repaints the text area of a column over a range of rows.
    virtual void InvalidateCellText(int firstRow, int lastRow, int column) = 0;
};

} // namespace rfcal
