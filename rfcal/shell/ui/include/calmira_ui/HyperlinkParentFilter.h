#pragma once
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace rfcal::ui {

// Installed once on a parent of links: keeps every link label of the parent
// in the link colour when the parent's palette changes.
class HyperlinkParentFilter : public QObject {
    Q_OBJECT
public:
    explicit HyperlinkParentFilter(QWidget *parent);
    ~HyperlinkParentFilter() override;

    // Colours the parent's labels that are links; others keep their colour.
    void ColourLinks();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> parent_;
};

} // namespace rfcal::ui
