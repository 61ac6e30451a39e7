/*
 * Holds the configuration state in ConfigurationModel and its behaviour in ConfigurationLogic,
 * with Qt widgets on top. Act wraps every logic step: widgets are read into the model, the step
 * runs, and the model is written back. showEvent, key presses and the event filter are the
 * dialog's entry points, and HoverAreas works with ScreenRect's window rectangles. The public
 * accessors return references to the built widgets, so they are usable only after construction has
 * created them.
 */
#pragma once
// The configuration dialog: slot ports, image folder and profile, the action
// after download, "Normal to Secure" and the language. Its behaviour lives
// in ConfigurationLogic; this mirrors the model into widgets and back.

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "tarrowin/ConfigurationLogic.h"
#include "tarrowin/ConfigurationModel.h"
#include "tarrowin_ui/CReadOnlyEdit.h"

namespace tarrowin::ui {

class CConfiguration : public QDialog {
    Q_OBJECT
public:
    CConfiguration(AppInfo &table, IPrompt &prompt, IFileDialogs &dialogs, QWidget *parent = nullptr);

    ConfigurationModel &Model() { return model_; }
    ConfigurationLogic &Logic() { return logic_; }
    QComboBox &PortBox(int slot) { return *ports_[slot]; }
    QComboBox &ImageFolders() { return *imageFolders_; }
    QComboBox &Profiles() { return *profiles_; }
    QComboBox &Languages() { return *languages_; }
    QCheckBox &NormalToSecure() { return *secure_; }
    QLineEdit &OtpPath() { return *otpPath_; }
    QPushButton &OtpPicker() { return *otpPicker_; }
    CReadOnlyEdit &Hint() { return *hint_; }
    QPushButton &Apply() { return *apply_; }
    // QButtonGroup returns null for an id that has no button.
    QAbstractButton *PostButton(int choice) { return post_.button(choice); }
    QButtonGroup &PostChoices() { return post_; }

    void OnApply();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildControls();
    void Initialise();
    void ToModel();
    void FromModel();
    // Takes the widgets into the model, runs step, shows the model again.
    template <typename Step> void Act(Step step) {
        ToModel();
        step();
        FromModel();
    }
    WinRect ScreenRect(const QWidget &widget) const;

    ConfigurationModel model_;
    ConfigurationLogic logic_;
    HoverAreas areas_;
    bool initialised_ = false;

    // Every entry starts null. PortBox does not check its slot, so the slot must be below
    // kSlotCount.
    std::array<QComboBox *, ConfigurationModel::kSlotCount> ports_{};
    QGroupBox *imagePathGroup_ = nullptr;
    QGroupBox *afterDownloadGroup_ = nullptr;
    QGroupBox *downloadModeGroup_ = nullptr;
    QGroupBox *portGroup_ = nullptr;
    QComboBox *imageFolders_ = nullptr;
    QComboBox *profiles_ = nullptr;
    QComboBox *languages_ = nullptr;
    // The post-download choices form a member button group, so their buttons are found by id
    // through post_.
    QButtonGroup post_;
    QCheckBox *secure_ = nullptr;
    QLineEdit *otpPath_ = nullptr;
    QPushButton *otpPicker_ = nullptr;
    CReadOnlyEdit *hint_ = nullptr;
    QPushButton *apply_ = nullptr;
};

} // namespace tarrowin::ui
