/*
 * Exercises the configuration dialog against a temporary program folder whose settings file,
 * language files, profile and image tree the fixture writes. Each test builds CConfiguration over
 * fake prompts and file dialogs, shows it, and then checks what the widgets show, what Apply
 * writes back to PortSettings.ini, or which boxes appear. The working directory is switched to the
 * folder for each test and back to / afterwards.
 */
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

#include "MessageBoxCatcher.h"
#include "kestrant/ImageInfo.h"
#include "kestrant/ProfileWriter.h"
#include "tarrowin/ControlIds.h"
#include "tarrowin/TextIds.h"
#include "tarrowin_fakes/FakePrompt.h"
#include "tarrowin_fakes/Texts.h"
#include "tarrowin_ui/CConfiguration.h"
#include "tarrowin_ui/Captions.h"
#include "tarrowin_ui/QtPrompt.h"
#include "vrdn/testing/TempDir.h"

namespace tarrowin::ui {
namespace {

using fakes::T;
using vrdn::testing::TempDir;

class ConfigurationDialogTest : public ::testing::Test {
protected:
    ConfigurationDialogTest() {
        // The dialog member is constructed before this body runs, so the tests rely on it reading
        // these files when it is shown or applied.
        ImageInfo::sAppPath = app.Path().string();
        app.WriteFile("lng/English.lng",
                      fakes::LanguageText(fakes::Line(130, "Station settings") + fakes::Line(1080, "Save")));
        // This language file lacks the LanguageText wrapper, which makes the dialog refuse it in
        // ABrokenLanguageIsRefused.
        app.WriteFile("lng/Broken.lng", fakes::Line(1080, "Apply"));
        app.WriteFile("profile/a.xml", "<profile name=\"Phone\"/>");
        app.WriteFile("A/X/boot.img", "x");
        // The image tree is A/X with A/variants/X: the dialog lists the variants folder, while
        // Apply stores the path A/X.
        std::filesystem::create_directories(app / "A/variants/X");
        // DIAG3 port 12 and post-download choice 2 are the values ShowsTheSettings expects to find
        // preselected.
        app.WriteFile("PortSettings.ini",
                      "[DIAG3]\nPORT=12\n[Default]\nPostDownload=2\nlanguage=/lng/English.lng\n"
                      "[Image]\nAP=/profile/a.xml\n");
        std::filesystem::current_path(app.Path());
    }
    ~ConfigurationDialogTest() override { std::filesystem::current_path("/"); }
    void Show() {
        dialog.show();
        QApplication::processEvents();
    }
    std::string Read(const std::string &section, const std::string &key) {
        return ProfileWriter::ReadString(section, key, "<none>", (app / "PortSettings.ini").string());
    }

    TempDir app;
    AppInfo table;
    fakes::FakePrompt prompt;
    fakes::FakeFileDialogs files;
    CConfiguration dialog{table, prompt, files};
};

TEST_F(ConfigurationDialogTest, ShowsTheSettings) {
    Show();
    EXPECT_EQ(dialog.windowTitle(), "Station settings");
    EXPECT_EQ(dialog.Apply().text(), "Save");
    EXPECT_EQ(dialog.PortBox(2).currentText(), "12");
    EXPECT_EQ(dialog.PortBox(2).count(), 199);
    // DIAG1 has no PORT key, so its box starts empty.
    EXPECT_EQ(dialog.PortBox(0).currentText(), "");
    EXPECT_EQ(dialog.ImageFolders().currentText().toStdString(), app.Path().string() + "/A/variants/X");
    EXPECT_EQ(dialog.Profiles().currentText(), "Phone");
    EXPECT_EQ(dialog.Languages().currentText(), "English");
    EXPECT_TRUE(dialog.PostButton(2)->isChecked());
    EXPECT_FALSE(dialog.OtpPath().isEnabled());
    EXPECT_FALSE(dialog.OtpPicker().isEnabled());
    EXPECT_EQ(dialog.Hint().palette().color(QPalette::Text), QColor(0, 255, 0));
    EXPECT_EQ(dialog.Hint().palette().color(QPalette::Base), QColor(Qt::black));
}

TEST_F(ConfigurationDialogTest, ApplyWritesWhatTheWidgetsShow) {
    Show();
    dialog.PortBox(0).setEditText("11");
    // Index -1 clears the selection, so DIAG3's port is written back as an empty value.
    dialog.PortBox(2).setCurrentIndex(-1);
    dialog.PostButton(1)->setChecked(true);
    dialog.Apply().click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Read("DIAG1", "PORT"), "11");
    EXPECT_EQ(Read("DIAG3", "PORT"), "");
    EXPECT_EQ(Read("Default", "PostDownload"), "1");
    EXPECT_EQ(Read("Image", "PATH"), app.Path().string() + "/A/X");
    EXPECT_EQ(Read("Image", "AP"), "/profile/a.xml");
    EXPECT_EQ(Read("Default", "language"), "/lng/English.lng");
}

TEST_F(ConfigurationDialogTest, SelectOneIsAPlainBoxWithoutIcon) {
    // Uses a real QtPrompt rather than the fake, so that a box actually opens and the catcher can
    // inspect it.
    QtPrompt boxes;
    CConfiguration shown(table, boxes, files);
    shown.show();
    QApplication::processEvents();
    // An exclusive button group will not uncheck its last checked button, so exclusivity is lifted
    // while all buttons are cleared and then restored.
    shown.PostChoices().setExclusive(false);
    for (QAbstractButton *button : shown.PostChoices().buttons()) {
        button->setChecked(false);
    }
    shown.PostChoices().setExclusive(true);
    // Created just before the click, so its zero-interval timer answers the modal box that Apply
    // opens.
    MessageBoxCatcher catcher;
    shown.Apply().click();
    ASSERT_TRUE(catcher.Shown().has_value());
    EXPECT_EQ(catcher.Shown()->text, "select one");
    EXPECT_EQ(catcher.Shown()->icon, QMessageBox::NoIcon);
    EXPECT_FALSE(catcher.Shown()->hasPixmap);
    EXPECT_EQ(catcher.Shown()->buttons, QMessageBox::Ok);
    // With no choice made, the box appears and PostDownload is stored as 0.
    EXPECT_EQ(Read("Default", "PostDownload"), "0");
}

TEST_F(ConfigurationDialogTest, ABrokenLanguageIsRefused) {
    Show();
    const int broken = dialog.Languages().findText("Broken");
    dialog.Languages().setCurrentIndex(broken);
    // setCurrentIndex does not emit activated, which comes only from user interaction, so the test
    // emits it by hand.
    Q_EMIT dialog.Languages().activated(broken);
    EXPECT_EQ(prompt.boxes, std::vector<std::string>{"error:lng file error!"});
    EXPECT_EQ(dialog.Languages().currentIndex(), 0);
}

TEST_F(ConfigurationDialogTest, NormalToSecureAsksAndPicksTheFile) {
    Show();
    files.file = (app / "otp.bin").string();
    dialog.NormalToSecure().click();
    EXPECT_TRUE(dialog.NormalToSecure().isChecked());
    EXPECT_TRUE(dialog.OtpPath().isEnabled());
    EXPECT_EQ(dialog.OtpPath().text().toStdString(), files.file);
    prompt.yes = false;
    // Unchecking asks nothing; only checking asks, so prompt.yes = false affects only the third
    // click.
    dialog.NormalToSecure().click(); // cleared: no question
    EXPECT_FALSE(dialog.OtpPath().isEnabled());
    dialog.NormalToSecure().click();
    EXPECT_FALSE(dialog.NormalToSecure().isChecked()) << "No clears the box";
    EXPECT_EQ(prompt.boxes.size(), 2u);
}

TEST_F(ConfigurationDialogTest, HoverShowsHelpAndApplyReachesTwoPixelsOut) {
    Show();
    auto hover = [&](QWidget &over, QPoint local) {
        QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(over.mapToGlobal(local)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&over, &move);
        return dialog.Hint().text().toStdString();
    };
    QWidget *portGroup = FindControl(&dialog, control::kGroupPorts);
    ASSERT_NE(portGroup, nullptr);
    EXPECT_EQ(hover(*portGroup, QPoint(5, 5)), T(text::kHelpPortAssignment));
    EXPECT_EQ(hover(dialog.Apply(), QPoint(3, 3)), T(text::kHelpApply));
    // The point lies outside Apply's own rectangle but still inside its two-pixel margin.
    EXPECT_EQ(hover(dialog.Apply(), QPoint(-1, 3)), T(text::kHelpApply)) << "one pixel left of Apply";
    // Beyond the 2 pixels the hint stays as it was.
    EXPECT_EQ(hover(*portGroup, QPoint(5, 5)), T(text::kHelpPortAssignment));
    // Four pixels out is beyond the margin, so the hint keeps the port group's text from the hover
    // before.
    EXPECT_EQ(hover(dialog.Apply(), QPoint(-4, 3)), T(text::kHelpPortAssignment));
}

TEST_F(ConfigurationDialogTest, EnterDoesNothingEscapeCancels) {
    Show();
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Read("Image", "PATH"), "<none>") << "Enter applied the settings";
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

} // namespace
} // namespace tarrowin::ui
