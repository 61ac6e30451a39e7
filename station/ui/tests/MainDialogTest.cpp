/*
 * Drives the main station dialog CTarrowinDlg end to end over a temporary program folder with nine
 * configured ports. It uses a fake prompt, fake file dialogs, a fake device monitor and a fake
 * launcher. Tests cover the grid's geometry and colours, cell texts, captions and icon, closing by
 * keyboard, PCB/IMEI entry, calls from another thread, Start and its error boxes, and the restart
 * after configuration. Dialog() creates the dialog lazily, so a test can rewrite files or services
 * before its first call.
 */
#include <QApplication>
#include <QImage>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <thread>

#include "kestrant/ProfileWriter.h"
#include "tarrowin/CallbackTable.h"
#include "tarrowin/ControlIds.h"
#include "tarrowin/TextIds.h"
#include "tarrowin_fakes/FakeMainParts.h"
#include "tarrowin_fakes/FakePrompt.h"
#include "tarrowin_fakes/SlotSetup.h"
#include "tarrowin_fakes/Texts.h"
#include "tarrowin_ui/CAboutDlg.h"
#include "tarrowin_ui/CConfiguration.h"
#include "tarrowin_ui/CTarrowinDlg.h"
#include "tarrowin_ui/Captions.h"
#include "vrdn/testing/ScopedEnv.h"
#include "vrdn/testing/TempDir.h"

namespace tarrowin::ui {
namespace {

using fakes::T;
using vrdn::testing::TempDir;

// A program folder: settings with nine ports, a language, a profile and images.
class MainDialogTest : public ::testing::Test {
protected:
    MainDialogTest() {
        WriteLanguage(fakes::Line(129, "Einstellungen") + fakes::Line(32773, "Konfiguration") +
                      fakes::Line(1004, "Los"));
        app.WriteFile("profile/p.xml",
                      "<profile name=\"P\"><partition name=\"boot\" file=\"boot.img\"/></profile>");
        app.WriteFile("images/boot.img", "x");
        std::string ini = "[Image]\nPATH=images\nAP=/profile/p.xml\n[Default]\nPostDownload=1\n"
                          "language=/lng/English.lng\n";
        for (int slot = 1; slot <= 9; ++slot) {
            // Slot n gets port 10 + n, so DIAG1 is port 11 and DIAG3 is port 13.
            ini += "[DIAG" + std::to_string(slot) + "]\nPORT=" + std::to_string(10 + slot) + "\n";
        }
        app.WriteFile("PortSettings.ini", ini);
    }
    ~MainDialogTest() override {
        // The dialog is destroyed before the working directory is reset, not later along with the
        // other members.
        dialog.reset();
        std::filesystem::current_path("/");
    }
    void WriteLanguage(const std::string &captions) {
        app.WriteFile("lng/English.lng", fakes::LanguageText(captions));
    }

    // The fakes of this fixture.
    CTarrowinDlg::Services Services() {
        CTarrowinDlg::Services services;
        services.prompt = &prompt;
        services.fileDialogs = &files;
        services.monitor = &monitor;
        services.launcher = &launcher;
        // The image size that Start sees is the fixture's total, so a test can set it to 0 to mean
        // no images.
        services.totalSize = [this](ImageInfo &) { return total; };
        return services;
    }
    CTarrowinDlg &Dialog() {
        if (!dialog) {
            dialog = std::make_unique<CTarrowinDlg>(app.Path().string(), Services());
        }
        return *dialog;
    }
    // Shows the dialog with a client area of 700 x 500.
    void ShowAtClientSize() {
        CTarrowinDlg &d = Dialog();
        d.show();
        // The menu bar takes part of the window height, so its size hint is added to reach a
        // client area 500 pixels high.
        d.resize(700, 500 + d.MenuBar().sizeHint().height());
        QApplication::processEvents();
        ASSERT_EQ(d.Client().size(), QSize(700, 500));
    }

    TempDir app;
    TempDir state;
    // Points VRDN_PROGRAM_INI at a file in a separate temporary folder while the fixture lives.
    vrdn::testing::ScopedEnv ini{"VRDN_PROGRAM_INI", (state / "program.ini").string()};
    fakes::FakePrompt prompt;
    fakes::FakeFileDialogs files;
    fakes::FakeMonitor monitor;
    fakes::FakeLauncher launcher;
    int64_t total = 1000;
    std::unique_ptr<CTarrowinDlg> dialog;
};

TEST_F(MainDialogTest, GridGeometryAndCellColours) {
    ShowAtClientSize();
    SlotGridClient &client = Dialog().Client();
    // Three columns of 223 pixels and three rows of 133 pixels, plus the border, make a frame 675
    // by 407 at (12, 75).
    EXPECT_EQ(client.Frame()->geometry(), QRect(12, 75, 3 * 223 + 6, 3 * 133 + 8));
    // One state per slot, paired with the expected fill below: 0 shows the button face, 1, 2, 4, 6
    // and 7 are yellow, 8 is green, 9 is red and 12 is blue.
    const int states[9] = {0, 1, 2, 4, 6, 7, 8, 9, 12};
    for (int slot = 0; slot < 9; ++slot) {
        Dialog().Station().SlotAt(slot).OnJobState(states[slot]);
    }
    const QImage before = client.grab().toImage();
    Dialog().Station().SlotAt(0).OnJobState(5);
    const QImage face = client.grab().toImage();
    const QColor button = client.palette().color(QPalette::Button);
    const QColor yellow(255, 255, 0), green(0, 255, 0), red(255, 0, 0), blue(0, 0, 255);
    const QColor expected[9] = {button, yellow, yellow, yellow, yellow, yellow, green, red, blue};
    for (int slot = 0; slot < 9; ++slot) {
        // Left of the centred text, half way down the cell.
        const int left = 18 + (slot % 3) * 223;
        const int top = 83 + (slot / 3) * 133;
        const QPoint probe(left + 8, top + 64);
        EXPECT_EQ(before.pixelColor(probe), expected[slot]) << "slot " << slot;
    }
    EXPECT_EQ(face.pixelColor(QPoint(18 + 8, 83 + 64)), button) << "state 5 shows the button face";
    // The grid lines are white.
    EXPECT_EQ(before.pixelColor(QPoint(238, 150)), QColor(Qt::white));
}

TEST_F(MainDialogTest, CellTextsAsPainted) {
    Station &station = Dialog().Station();
    fakes::SetSlot(station.SlotAt(1), 9, 0, 0x2500);
    fakes::SetSlot(station.SlotAt(4), 8, 0, 0, true);
    fakes::SetSlot(station.SlotAt(5), 12, 130);
    fakes::SetSlot(station.SlotAt(6), 7, 42, 0, true);
    // Each cell text is the DiagN label, where N is the slot index + 1, then CR LF, then the
    // status.
    EXPECT_EQ(Dialog().Client().Cell(1).text, "Diag2:\r\nF2500");
    EXPECT_EQ(Dialog().Client().Cell(4).text, "Diag5:OTP\r\n" + T(text::kDone));
    EXPECT_EQ(Dialog().Client().Cell(5).text, "Diag6:\r\n" + T(text::kBeyondTotal));
    EXPECT_EQ(Dialog().Client().Cell(6).text, "Diag7:\r\n" + T(text::kWorking) + " 42%");
    // After "Start" a failure without a code shows F0001.
    ASSERT_TRUE(Dialog().Controller().OnStart());
    // Port 13 belongs to slot index 2 (DIAG3), following the fixture's 10 + n numbering.
    station.OnDeviceState(13, 9);
    EXPECT_EQ(Dialog().Client().Cell(2).text, "Diag3:\r\nF0001");
}

TEST_F(MainDialogTest, CaptionMenuAndAbout) {
    EXPECT_EQ(Dialog().windowTitle(), "Veradyne Ostmark V1.4.5.0");
    EXPECT_EQ(Dialog().SettingsMenu().title(), "Einstellungen");
    EXPECT_EQ(Dialog().ConfigurationAction().text(), "Konfiguration");
    EXPECT_EQ(Dialog().StartButton().text(), "Los");
    EXPECT_EQ(Dialog().ExitButton().text(), "Exit");
    EXPECT_EQ(Dialog().StatusLine().text(), "--Idle--");
    EXPECT_EQ(Dialog().InfoLine().text(), "INFO: ");
    EXPECT_EQ(Dialog().StatusLine().palette().color(QPalette::Text), QColor(0xE6, 0xFF, 0));
    EXPECT_EQ(Dialog().InfoLine().palette().color(QPalette::Text), QColor(0, 0xFF, 0xFF));
    EXPECT_EQ(Dialog().InfoLine().palette().color(QPalette::Base), QColor(Qt::black));
    CAboutDlg about;
    EXPECT_EQ(about.windowTitle(), "About Tarrowin");
    EXPECT_EQ(about.VersionText().text(), "Veradyne Ostmark V1.4.5.0");
    EXPECT_EQ(Dialog().AboutAction().text(), "&About Tarrowin...");
}

TEST_F(MainDialogTest, WindowAndAboutBoxShowTheProgramIcon) {
    const QIcon icon = Dialog().windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixmap(16, 16).size(), QSize(16, 16));
    EXPECT_EQ(icon.pixmap(32, 32).size(), QSize(32, 32));
    CAboutDlg about;
    const QPixmap shown = about.Icon().pixmap();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.size(), QSize(32, 32));
    EXPECT_EQ(shown.toImage(), icon.pixmap(32, 32).toImage());
}

TEST_F(MainDialogTest, MenuKeepsItsTextsWithoutThem) {
    // With an empty language file, the menu falls back to its built-in English texts while the
    // window title stays the same.
    WriteLanguage("");
    EXPECT_EQ(Dialog().SettingsMenu().title(), "Settings");
    EXPECT_EQ(Dialog().ConfigurationAction().text(), "Configuration");
    EXPECT_EQ(Dialog().windowTitle(), "Veradyne Ostmark V1.4.5.0");
}

TEST_F(MainDialogTest, EnterDoesNothingEscapeAndCloseBoxClose) {
    // A fresh dialog for each way of closing: Escape, close() and the Exit button.
    for (int way = 0; way < 3; ++way) {
        dialog.reset();
        CTarrowinDlg &d = Dialog();
        d.show();
        QApplication::processEvents();
        QTest::keyClick(&d, Qt::Key_Return);
        QTest::keyClick(&d, Qt::Key_Enter);
        EXPECT_TRUE(d.isVisible()) << "Enter closed the dialog";
        if (way == 0) {
            QTest::keyClick(&d, Qt::Key_Escape);
        } else if (way == 1) {
            d.close();
        } else {
            d.ExitButton().click();
        }
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
}

TEST_F(MainDialogTest, FifteenCharactersStoreAndHideTheEdit) {
    ShowAtClientSize();
    QLineEdit *edit = Dialog().Client().SlotEdit(3);
    // Slot edits carry control ids counting up from kFirstSlotEdit, and slot 3 has 107.
    EXPECT_EQ(edit->property(kCtrlId).toUInt(), 107u);
    EXPECT_FALSE(edit->isVisible());
    // Lengths 14 and 16 are one short of and one over the 15 that is stored, so neither is taken.
    for (const QString &text : {QString(14, '1'), QString(16, '2')}) {
        edit->show();
        edit->setText(text);
        EXPECT_TRUE(edit->isVisible());
        EXPECT_STREQ(Dialog().Station().SlotAt(3).PcbImei(), "");
        EXPECT_EQ(Dialog().Client().Cell(3).text, "Diag4:\r\nPlease enter PCB/IMEI No");
    }
    edit->clear();
    // Each key fires textChanged, and only the fifteenth stores the number and hides the edit.
    QTest::keyClicks(edit, "123456789012345");
    EXPECT_FALSE(edit->isVisible());
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_STREQ(Dialog().Station().SlotAt(3).PcbImei(), "123456789012345");
}

TEST_F(MainDialogTest, ConfigurationStatusLineFromAnotherThread) {
    Dialog().Station().SetConfigurationMode(true);
    std::thread arrival([] {
        int word = 0x101;
        // The callback runs on a plain thread, and the status line changes only once this thread
        // processes events below.
        CallbackTable::OnNewDeviceDetected(nullptr, 7, &word, false);
    });
    arrival.join();
    QApplication::processEvents();
    EXPECT_EQ(Dialog().StatusLine().text().toStdString(),
              "COM " + T(text::kArrivalBefore) + " 7 " + T(text::kArrivalAfter));
}

TEST_F(MainDialogTest, StartAndItsBoxes) {
    std::filesystem::remove_all(app / "images");
    // An empty folder text does nothing at all.
    Dialog().SetImageFolderText("");
    Dialog().StartButton().click();
    EXPECT_TRUE(prompt.boxes.empty());
    EXPECT_TRUE(Dialog().StartButton().isEnabled());

    std::filesystem::create_directories(app / "images");
    Dialog().SetImageFolderText((app / "images").string());
    // A profile path that does not exist yields the no-script error.
    Dialog().Station().Images().SetApImage((app / "none.xml").string());
    Dialog().StartButton().click();
    EXPECT_EQ(prompt.boxes, std::vector<std::string>{"error:" + T(text::kNoScript)});

    Dialog().Station().Images().SetApImage((app / "profile/p.xml").string());
    // A total image size of 0 counts as no images, and Start stays enabled afterwards.
    total = 0;
    Dialog().StartButton().click();
    EXPECT_EQ(prompt.boxes.back(), "error:" + T(text::kNoImages));
    EXPECT_TRUE(Dialog().StartButton().isEnabled());

    total = 1000;
    // The fake monitor throws code 5, and the box reports that code together with the device
    // manager's message.
    monitor.throwCode = 5;
    Dialog().StartButton().click();
    EXPECT_EQ(prompt.boxes.back(),
              "error:" + T(text::kNoDeviceManager) +
                  "!\r\nError Code = 5. Error Message: [PortNA]DM->Failed to GetWinusbList!");
    // After this failure Start stays disabled and the repaint timer is not started.
    EXPECT_FALSE(Dialog().StartButton().isEnabled());
    EXPECT_FALSE(Dialog().RepaintTimer().isActive());
}

TEST_F(MainDialogTest, StartBuildsTheInfoLineAndMonitors) {
    Dialog().StartButton().click();
    EXPECT_EQ(Dialog().InfoLine().text().toStdString(),
              "INFO:    <>      <" + T(text::kImageKindLabel) + T(text::kImageUnsigned) + ">      <" +
                  T(text::kPostActionLabel) + T(text::kPostReset) + ">   ");
    EXPECT_EQ(Dialog().StatusLine().text().toStdString(), T(text::kSizeKnown));
    EXPECT_FALSE(Dialog().StartButton().isEnabled());
    EXPECT_TRUE(Dialog().RepaintTimer().isActive());
    EXPECT_EQ(Dialog().RepaintTimer().interval(), 2000);
    EXPECT_NE(monitor.handler, nullptr);
}

TEST_F(MainDialogTest, ConfigurationOkRestartsAfterShutdown) {
    bool sawConfigurationMode = false;
    CTarrowinDlg::Services services = Services();
    // The configuration dialog ends with OK at once.
    services.runConfiguration = [&](CConfiguration &configuration) {
        // Read inside the callback to confirm that the station is in configuration mode while the
        // dialog is open.
        sawConfigurationMode = dialog->Station().ConfigurationMode();
        configuration.show();
        QApplication::processEvents();
        configuration.Profiles().setCurrentIndex(0);
        configuration.OnApply();
        return configuration.result();
    };
    // An image tree the configuration lists: <app>/A/X with <app>/A/variants/X.
    app.WriteFile("A/X/boot.img", "x");
    std::filesystem::create_directories(app / "A/variants/X");
    // Points the image PATH at A/X so the configuration finds its variants folder and can be
    // applied.
    ProfileWriter::WriteString("Image", "PATH", (app / "A/X").string(), (app / "PortSettings.ini").string());
    dialog = std::make_unique<CTarrowinDlg>(app.Path().string(), services);
    dialog->show();
    dialog->ConfigurationAction().trigger();
    EXPECT_TRUE(prompt.boxes.empty()) << prompt.boxes.front();
    EXPECT_TRUE(sawConfigurationMode);
    EXPECT_EQ(monitor.acquired, 1) << "\"Configuration\" runs \"Start\" first";
    EXPECT_FALSE(dialog->isVisible()) << "OK closes the main dialog";
    EXPECT_FALSE(dialog->Station().ConfigurationMode());
    EXPECT_TRUE(launcher.started.empty()) << "the restart waits for the process's end";
    EXPECT_TRUE(dialog->Controller().RestartRequested());
    // The monitor's last recorded step is the release done when the dialog closed.
    EXPECT_EQ(monitor.steps.back(), "release");
}

} // namespace
} // namespace tarrowin::ui
