/*
 * A Qt dialog that builds the calibration file window from a table of controls and leaves all of
 * its behaviour to a CalFileDlg core that it owns. The core talks back through the private
 * CalFileView side, which shows and reads control values, runs the file choosers and sets
 * messages, the title and the clipboard. The embedded cell list asks its cell questions through
 * the private CellListParent side, which forwards them to the same core.
 */
#pragma once
#include "calmira_ui/FileChooser.h"
#include "rfcal/CalFileDlg.h"
#include "rfcal/CalFileView.h"
#include "rfcal/CellListParent.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <memory>
#include <string>

namespace rfcal::ui {

class CellListCtrl;

// Calmira's window: the controls of the dialog template around the dialog
// core, which it shows and whose cell list questions it answers.
class CalFileDlgWidget : public QDialog, private CalFileView, private CellListParent {
    Q_OBJECT
public:
    // The chooser and the message sink are held by reference and must outlive the dialog.
    CalFileDlgWidget(FileChooser &files, MessageSink &messages, QWidget *parent = nullptr);
    ~CalFileDlgWidget() override;

    CalFileDlg &Core() { return *core_; }
    CellListCtrl &List() { return *list_; }
    // The About box from the context menu entry.
    void OnSysCommand(int command);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void CreateControls();
    void OnInitDialog();
    void OnOK();

    // CalFileView
    void ShowControls(const ControlValues &values) override;
    ControlValues ReadControls() override;
    void SetFieldCount(std::size_t count) override;
    std::string ChooseSaveFile() override;
    std::optional<std::string> ChooseOpenFile() override;
    void SetTitle(const std::string &title) override;
    void CopyToClipboard(const std::string &text) override;
    void ShowMessage(const std::string &text) override;
    void InvalidateCellText(int firstRow, int lastRow, int column) override;

    // CellListParent
    void OnGetCellInfo(CellInfo &info) override;
    void OnCellColumnChanging(CellColumnChange &change) override;
    void OnEndLabelEdit(const LabelEdit &edit, int *result) override;

    FileChooser &files_;
    MessageSink &messages_;
    // Created in the constructor before any control exists; every button handler reaches it.
    std::unique_ptr<CalFileDlg> core_;
    std::string pathBytes_;
    std::string feedbackBytes_;
    QLabel *path_ = nullptr;
    QLabel *feedback_ = nullptr;
    QCheckBox *littleEndian_ = nullptr;
    CellListCtrl *list_ = nullptr;
};

} // namespace rfcal::ui
