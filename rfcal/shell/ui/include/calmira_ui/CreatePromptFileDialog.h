#pragma once
#include <QFileDialog>

namespace rfcal::ui {

// A save dialog that asks before it takes a name that does not exist yet.
class CreatePromptFileDialog : public QFileDialog {
    Q_OBJECT
public:
    CreatePromptFileDialog(QWidget *owner, const QString &folder, const QString &filter);

public Q_SLOTS:
    void accept() override;
};

} // namespace rfcal::ui
