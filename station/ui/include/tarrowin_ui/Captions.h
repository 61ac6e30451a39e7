#pragma once
// A dialog's controls as the language table sees them: every descendant
// with a "ctrlId" property, in creation order.

#include <QPointer>
#include <QWidget>
#include <vector>

#include "kestrant/ICaptionWindow.h"

namespace tarrowin::ui {

inline constexpr const char *kCtrlId = "ctrlId";

// Marks widget with its control id and returns it.
template <typename W> W *WithId(W *widget, unsigned id) {
    widget->setProperty(kCtrlId, id);
    return widget;
}

// The descendant of root marked id, or null.
QWidget *FindControl(QWidget *root, unsigned id);

class CaptionWindow : public ICaptionWindow {
public:
    explicit CaptionWindow(QWidget *root);
    size_t ChildCount() const override;
    unsigned ChildId(size_t index) const override;
    // Texts are UTF-8.
    void SetChildText(size_t index, const std::string &text) override;

private:
    std::vector<QPointer<QWidget>> children_;
};

// Sets the visible text of a button, group box, label or line edit.
void SetControlText(QWidget *control, const QString &text);

} // namespace tarrowin::ui
