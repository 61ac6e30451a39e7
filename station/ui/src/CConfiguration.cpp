/*
 * Puts the configuration logic behind Qt widgets. The constructor builds grouped controls, each
 * tagged with a control id, but fills nothing. The first show records the groups' screen
 * rectangles, lets logic_.Init reword the captions, and copies model_ into the widgets. User
 * actions call into logic_. Apply copies the widgets into model_ and then either accepts or shows
 * the model again. Mouse moves over any control feed the hover help into the hint line.
 */
#include "tarrowin_ui/CConfiguration.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "tarrowin/CellText.h"
#include "tarrowin/ControlIds.h"
#include "tarrowin_ui/Captions.h"
#include "tarrowin_ui/DialogKeys.h"

namespace tarrowin::ui {

namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr int kPortColumns = 3;

// Converts a UTF-8 std::string; conversion stops at the first NUL because it goes through c_str.
QString Q(const std::string &text) { return QString::fromUtf8(text.c_str()); }

// Neither default nor auto-default, so Enter never presses these buttons.
QPushButton *Button(QWidget *parent, unsigned id, const char *text) {
    auto *button = WithId(new QPushButton(text, parent), id);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// The width follows a minimum of 24 characters rather than the longest entry.
QComboBox *List(QWidget *parent, unsigned id) {
    auto *list = WithId(new QComboBox(parent), id);
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(24);
    return list;
}

// The blocker stops clear, addItem and setCurrentIndex from emitting change signals while the box
// is refilled. The selection ends up at list.selected.
void Fill(QComboBox &box, const ComboList &list) {
    QSignalBlocker quiet(&box);
    box.clear();
    for (const std::string &entry : list.entries) {
        box.addItem(Q(entry));
    }
    box.setCurrentIndex(list.selected);
}

} // namespace

// logic_ works on model_ and on the table, prompt and dialogs passed here. The widgets get their
// values only on the first show.
CConfiguration::CConfiguration(AppInfo &table, IPrompt &prompt, IFileDialogs &dialogs, QWidget *parent)
    : QDialog(parent), logic_(model_, table, prompt, dialogs) {
    setWindowTitle("Configuration");
    BuildControls();
}

void CConfiguration::BuildControls() {
    auto *layout = new QVBoxLayout(this);

    imagePathGroup_ = WithId(new QGroupBox("Image Path", this), control::kGroupImagePath);
    auto *imageRow = new QHBoxLayout(imagePathGroup_);
    imageFolders_ = List(imagePathGroup_, control::kImageFolder);
    imageRow->addWidget(imageFolders_, 1);
    auto *pickFolder = Button(imagePathGroup_, control::kPickImageFolder, "...");
    imageRow->addWidget(pickFolder);
    layout->addWidget(imagePathGroup_);

    downloadModeGroup_ = WithId(new QGroupBox("Download Mode", this), control::kGroupDownloadMode);
    auto *modeRow = new QHBoxLayout(downloadModeGroup_);
    profiles_ = List(downloadModeGroup_, control::kProfileList);
    modeRow->addWidget(profiles_, 1);
    layout->addWidget(downloadModeGroup_);

    afterDownloadGroup_ = WithId(new QGroupBox("After download", this), control::kGroupAfterDownload);
    auto *postRow = new QHBoxLayout(afterDownloadGroup_);
    // Button ids in post_ are the indices 0 to 2 of this table, and those are the values ToModel
    // and FromModel exchange with model_.postChoice.
    const std::pair<unsigned, const char *> choices[] = {
        {control::kPostNone, "None"}, {control::kPostReset, "Reset"}, {control::kPostAutoClose, "AutoClose"}};
    // The 3 matches the three entries of choices.
    for (int choice = 0; choice < 3; ++choice) {
        auto *radio =
            WithId(new QRadioButton(choices[choice].second, afterDownloadGroup_), choices[choice].first);
        post_.addButton(radio, choice);
        postRow->addWidget(radio);
    }
    layout->addWidget(afterDownloadGroup_);

    portGroup_ = WithId(new QGroupBox("Port Assignment", this), control::kGroupPorts);
    auto *portGrid = new QGridLayout(portGroup_);
    // Three slots per row, each as a label and box pair; slot 4, for example, goes to row 1 with
    // its label in column 2 and its box in column 3.
    for (int slot = 0; slot < ConfigurationModel::kSlotCount; ++slot) {
        auto *label = new QLabel(QString("DIAG%1:").arg(slot + 1), portGroup_);
        auto *box = WithId(new QComboBox(portGroup_), control::kPortBoxes[slot]);
        // Editable, so a port outside the listed numbers can be typed; ToModel reads the text, not
        // the index.
        box->setEditable(true);
        for (int port = 1; port <= ConfigurationModel::kPortEntries; ++port) {
            box->addItem(QString::number(port));
        }
        ports_[slot] = box;
        portGrid->addWidget(label, slot / kPortColumns, 2 * (slot % kPortColumns));
        portGrid->addWidget(box, slot / kPortColumns, 2 * (slot % kPortColumns) + 1);
    }
    layout->addWidget(portGroup_);

    auto *secureGroup = WithId(new QGroupBox("Serure", this), control::kGroupSecure);
    auto *secureRow = new QHBoxLayout(secureGroup);
    secure_ = WithId(new QCheckBox("Normal to Secure", secureGroup), control::kNormalToSecure);
    secureRow->addWidget(secure_);
    secureRow->addWidget(WithId(new QLabel("OTP Binary Path:", secureGroup), control::kOtpPathLabel));
    otpPath_ = WithId(new QLineEdit(secureGroup), control::kOtpPath);
    // The user cannot type here; the text only changes through the model, which the OTP picker
    // logic fills.
    otpPath_->setReadOnly(true);
    secureRow->addWidget(otpPath_, 1);
    otpPicker_ = Button(secureGroup, control::kPickOtpFile, "...");
    secureRow->addWidget(otpPicker_);
    layout->addWidget(secureGroup);

    auto *languageGroup = WithId(new QGroupBox("Language", this), control::kGroupLanguage);
    auto *languageRow = new QHBoxLayout(languageGroup);
    languages_ = List(languageGroup, control::kLanguageList);
    languageRow->addWidget(languages_, 1);
    layout->addWidget(languageGroup);

    hint_ = WithId(new CReadOnlyEdit(this), control::kHintLine);
    // The default hint; Initialise reads it back after the language pass, which may have replaced
    // it.
    hint_->setText(ConfigurationModel::kHint);
    layout->addWidget(hint_);

    auto *buttons = new QHBoxLayout;
    apply_ = Button(this, control::kApply, "Apply");
    auto *cancel = Button(this, control::kCancel, "Cancel");
    buttons->addStretch();
    buttons->addWidget(apply_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(pickFolder, &QPushButton::clicked, this,
            [this] { Act([this] { logic_.OnBrowseImageFolder(); }); });
    connect(secure_, &QCheckBox::clicked, this, [this] { Act([this] { logic_.OnNormalToSecure(); }); });
    connect(otpPicker_, &QPushButton::clicked, this, [this] { Act([this] { logic_.OnBrowseOtpBinary(); }); });
    // activated fires only on a user choice, not on the programmatic changes Fill makes.
    connect(languages_, &QComboBox::activated, this, [this] { Act([this] { logic_.OnLanguageChange(); }); });
    connect(apply_, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Mouse moves over the dialog and any control reach the hover help.
    setMouseTracking(true);
    // Each widget that exists at this point gets the filter and mouse tracking, including the
    // inner parts of combo boxes; widgets created later do not.
    installEventFilter(this);
    for (QWidget *child : findChildren<QWidget *>()) {
        child->setMouseTracking(true);
        child->installEventFilter(this);
    }
}

void CConfiguration::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Runs only on the first show. The screen rectangles depend on where the dialog is placed, and
    // captions and the model should be applied once.
    if (!initialised_) {
        initialised_ = true;
        Initialise();
    }
}

// Right and bottom are left plus width and top plus height; a 200x30 widget at global (100,50)
// gives {100,50,300,80}.
WinRect CConfiguration::ScreenRect(const QWidget &widget) const {
    const QPoint topLeft = widget.mapToGlobal(QPoint(0, 0));
    return WinRect{topLeft.x(), topLeft.y(), topLeft.x() + widget.width(), topLeft.y() + widget.height()};
}

void CConfiguration::Initialise() {
    areas_.imagePath = ScreenRect(*imagePathGroup_);
    areas_.afterDownload = ScreenRect(*afterDownloadGroup_);
    areas_.downloadMode = ScreenRect(*downloadModeGroup_);
    areas_.portAssignment = ScreenRect(*portGroup_);
    areas_.apply = ScreenRect(*apply_);
    // Built after every control exists, so the caption pass reaches each tagged control.
    CaptionWindow captions(this);
    logic_.Init(&captions);
    model_.hint = hint_->text().toStdString(); // the language may word it
    if (!model_.caption.empty()) {
        setWindowTitle(Q(model_.caption));
    }
    hint_->SetTextColor(kHintTextRef);
    hint_->SetBackgroundColor(kBlack);
    FromModel();
    // The single-shot timer with 0 ms opens the list only after the show has finished and control
    // is back in the event loop.
    if (model_.dropDownImageFolders) {
        QTimer::singleShot(0, imageFolders_, &QComboBox::showPopup);
    }
}

// Copies the widgets into model_. checkedId is -1 when no radio button is checked, and
// currentIndex is -1 for an empty list.
void CConfiguration::ToModel() {
    for (int slot = 0; slot < ConfigurationModel::kSlotCount; ++slot) {
        model_.portText[slot] = ports_[slot]->currentText().toStdString();
    }
    model_.imageFolders.Select(imageFolders_->currentIndex());
    model_.profiles.Select(profiles_->currentIndex());
    model_.languages.Select(languages_->currentIndex());
    model_.postChoice = post_.checkedId();
    model_.normalToSecure = secure_->isChecked();
    model_.otpPath = otpPath_->text().toStdString();
}

// For each port box, an empty text clears the index. A known text such as "3" selects the entry
// with index 2. An unknown text gets index -1 but still shows as the edit text.
void CConfiguration::FromModel() {
    for (int slot = 0; slot < ConfigurationModel::kSlotCount; ++slot) {
        QComboBox *box = ports_[slot];
        const int index = box->findText(Q(model_.portText[slot]));
        box->setCurrentIndex(model_.portText[slot].empty() ? -1 : index);
        box->setEditText(Q(model_.portText[slot]));
    }
    Fill(*imageFolders_, model_.imageFolders);
    Fill(*profiles_, model_.profiles);
    Fill(*languages_, model_.languages);
    // An exclusive group cannot uncheck its checked button. Turning exclusivity off lets every
    // button be unchecked when postChoice matches none of them.
    post_.setExclusive(false);
    for (QAbstractButton *button : post_.buttons()) {
        button->setChecked(post_.id(button) == model_.postChoice);
    }
    post_.setExclusive(true);
    secure_->setChecked(model_.normalToSecure);
    otpPath_->setEnabled(model_.otpEnabled);
    otpPicker_->setEnabled(model_.otpEnabled);
    otpPath_->setText(Q(model_.otpPath));
    // An empty caption from the language falls back to the built-in group title.
    downloadModeGroup_->setTitle(Q(model_.downloadModeCaption.empty() ? ConfigurationModel::kDownloadMode
                                                                      : model_.downloadModeCaption));
    hint_->setText(Q(model_.hint));
}

void CConfiguration::OnApply() {
    ToModel();
    // When the logic refuses, the widgets show the model again, including anything the logic
    // changed in it.
    if (logic_.OnApply()) {
        accept();
        return;
    }
    FromModel();
}

void CConfiguration::keyPressEvent(QKeyEvent *event) {
    if (!TakeDialogKey(*this, event)) {
        QDialog::keyPressEvent(event);
    }
}

bool CConfiguration::eventFilter(QObject *watched, QEvent *event) {
    // Before the first show, areas_ is empty, so moves are ignored.
    if (event->type() == QEvent::MouseMove && initialised_) {
        const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        logic_.OnHover(areas_, at.x(), at.y());
        // The hint is rewritten on every move, whether or not OnHover changed it.
        hint_->setText(Q(model_.hint));
    }
    // The event is not consumed, so the controls still receive their mouse moves.
    return QDialog::eventFilter(watched, event);
}

} // namespace tarrowin::ui
