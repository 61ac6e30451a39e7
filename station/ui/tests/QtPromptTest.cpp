/*
 * Opens each kind of QtPrompt box for real and lets MessageBoxCatcher answer it. A table of cases
 * drives the checks of title, icon, pixmap and buttons.
 */
#include <gtest/gtest.h>

#include "MessageBoxCatcher.h"
#include "tarrowin_ui/QtPrompt.h"

namespace tarrowin::ui {
namespace {

struct BoxCase {
    const char *name;
    void (*show)(QtPrompt &prompt);
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
};

const BoxCase kBoxCases[] = {
    {"notice is plain", [](QtPrompt &p) { p.Notice("select one"); }, QMessageBox::NoIcon, QMessageBox::Ok},
    {"error", [](QtPrompt &p) { p.Error("Empty Path!"); }, QMessageBox::Critical, QMessageBox::Ok},
    {"warning asks", [](QtPrompt &p) { (void)p.WarningYesNo("continue?"); }, QMessageBox::Warning,
     QMessageBox::Yes | QMessageBox::No},
};

TEST(QtPromptTest, EachKindOfBoxHasItsIconAndButtons) {
    for (const BoxCase &c : kBoxCases) {
        SCOPED_TRACE(c.name);
        QtPrompt prompt;
        // Created before the box opens, so its timer runs inside the box's modal loop.
        MessageBoxCatcher catcher;
        c.show(prompt);
        ASSERT_TRUE(catcher.Shown().has_value());
        EXPECT_EQ(catcher.Shown()->title, "Tarrowin");
        EXPECT_EQ(catcher.Shown()->icon, c.icon);
        // A pixmap exists exactly when a standard icon is set, so the plain notice must have none.
        EXPECT_EQ(catcher.Shown()->hasPixmap, c.icon != QMessageBox::NoIcon);
        EXPECT_EQ(catcher.Shown()->buttons, c.buttons);
    }
}

} // namespace
} // namespace tarrowin::ui
