#pragma once
#include <QLabel>
#include <QObject>
#include <QPointer>

namespace rfcal::ui {

// Watches one link label: the underline on Enter and Leave, the command on a
// click. Gone with the label; it takes the link's properties with it.
class HyperlinkFilter : public QObject {
    Q_OBJECT
public:
    explicit HyperlinkFilter(QLabel *label);
    ~HyperlinkFilter() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetFontFrom(const char *property);

    QPointer<QWidget> label_; // a plain widget: it is read while the label is being destroyed
    bool pressed_ = false;
};

} // namespace rfcal::ui
