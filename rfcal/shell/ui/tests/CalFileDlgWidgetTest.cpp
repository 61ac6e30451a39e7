/*
 * Drives the editor dialog through real mouse and key events. A fixture opens the dialog over a
 * scripted chooser and sink and writes pattern files into a temporary folder. The tests then check
 * the title, the status line, the list rows and the decoded record after opening, editing,
 * converting, zeroing, saving, copying and re-reading with the other byte order. Controls are
 * found by their numeric ids, stored as object names. A last test checks the About box's texts and
 * its default button.
 */
#include "calmira_ui/CalFileDlgWidget.h"
#include "calmira_ui/AboutDlg.h"
#include "calmira_ui/CellEdit.h"
#include "calmira_ui/CellListCtrl.h"
#include "vrdn/testing/TempDir.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <deque>
#include <gtest/gtest.h>

namespace rfcal::ui {
namespace {

using vrdn::testing::TempDir;

// Open and Save As answered from scripts; message boxes recorded.
class ScriptedFiles : public FileChooser, public MessageSink {
public:
    // Answers for successive Open dialogs, taken from the front. An empty optional stands for a
    // cancelled dialog.
    std::deque<std::optional<std::string>> opens;
    // Paths for successive Save As dialogs. Once the queue is empty, every save gets an empty
    // string.
    std::deque<std::string> saves;
    // Every text shown through the sink, in the order it was shown.
    std::vector<std::string> messages;
    // Counts every Open dialog, including those answered with no value because the script ran out.
    int openDialogs = 0;

    std::optional<std::string> ChooseOpenFile(QWidget *) override {
        ++openDialogs;
        // With no script left, the answer is no value, as if the user cancelled.
        std::optional<std::string> next;
        if (!opens.empty()) {
            next = opens.front();
            opens.pop_front();
        }
        return next;
    }
    std::string ChooseSaveFile(QWidget *) override {
        std::string next = saves.empty() ? std::string() : saves.front();
        if (!saves.empty()) {
            saves.pop_front();
        }
        return next;
    }
    void ShowMessage(QWidget *, const std::string &text) override { messages.push_back(text); }
};

// Neighbouring bytes differ; byte 0 is 0x01.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // Bytes 0, 1 and 2 are 0x01, 0x08 and 0x0F. The value wraps when stored as a char: byte 37
        // is 260, which is stored as 0x04. Neighbours differ by 7, which is never 0 modulo 256.
        bytes[i] = static_cast<char>(i * 7 + 1);
    }
    return bytes;
}

class CalmiraWindow : public ::testing::Test {
protected:
    // The one scripted object serves as both chooser and sink. The clipboard is cleared so that
    // later checks can tell whether a button copied anything.
    CalmiraWindow() : dialog(files, files) {
        QGuiApplication::clipboard()->clear();
        dialog.show();
        dialog.activateWindow();
        // The mouse and key events below need the dialog to be the active window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    // Looks up a control by its numeric id, which is stored as the control's object name.
    template <typename T = QWidget> T *Control(int id) { return dialog.findChild<T *>(QString::number(id)); }
    QString Text(int id) { return Control<QLabel>(id)->text(); }
    CellListCtrl &List() { return dialog.List(); }
    QPoint Centre(int row, int column) {
        return List().visualRect(List().model()->index(row, column)).center();
    }
    // Queues the path, then clicks the path label 1000, which asks the chooser for a file.
    void OpenThroughTheLink(const std::string &path) {
        files.opens.push_back(path);
        QTest::mouseClick(Control(1000), Qt::LeftButton, {}, QPoint(10, 10));
    }
    void Click(int row, int column) {
        QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, Centre(row, column));
    }
    void DoubleClick(int row, int column) {
        Click(row, column);
        // mouseDClick sends only the double-click event, so the click before it supplies the press
        // and release that a real double click starts with.
        QTest::mouseDClick(List().viewport(), Qt::LeftButton, {}, Centre(row, column));
    }
    CellEdit *EditDecValue(int row) {
        DoubleClick(row, 1);
        // Null when no editor opened.
        return List().GetActiveEdit();
    }
    QString Cell(int row, int column) {
        return List().model()->data(List().model()->index(row, column), Qt::DisplayRole).toString();
    }

    // files comes before dialog because the dialog is built with references to it. Members are
    // built in declaration order and destroyed in reverse, so files outlives the dialog.
    TempDir dir;
    ScriptedFiles files;
    CalFileDlgWidget dialog;
};

// A fresh dialog shows the prompts in the path and status labels, has no rows and a fixed size and
// column widths, and has no button with autoDefault set.
TEST_F(CalmiraWindow, StartsWithThePromptAndTheFocusInTheList) {
    EXPECT_EQ(dialog.windowTitle(), "Calmira file");
    EXPECT_EQ(Text(1000), "Click here to select bin file...");
    EXPECT_EQ(Text(1002), "Select file.");
    EXPECT_EQ(List().model()->rowCount(), 0);
    EXPECT_EQ(QApplication::focusWidget(), &List());
    EXPECT_EQ(dialog.size(), QSize(566, 577));
    EXPECT_FALSE(Control(1001)->isVisible());
    EXPECT_FALSE(Control(1014)->isVisible());
    EXPECT_FALSE(dialog.windowIcon().isNull());
    EXPECT_EQ(List().model()->headerData(0, Qt::Horizontal, Qt::DisplayRole), QVariant(QString("Variable")));
    EXPECT_EQ(List().model()->headerData(2, Qt::Horizontal, Qt::DisplayRole), QVariant(QString("Hex Value")));
    EXPECT_EQ(List().columnWidth(0), 350);
    EXPECT_EQ(List().columnWidth(1), 75);
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        EXPECT_FALSE(button->autoDefault()) << button->text().toStdString();
    }
    const QList<QAction *> actions = dialog.actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_TRUE(actions[0]->isSeparator());
    EXPECT_EQ(actions[1]->text(), "&About Calmira...");
}

TEST_F(CalmiraWindow, TheLinkOpensAFileAndCancelKeepsIt) {
    // A file of 1064 bytes reads as an RF version 3 record of 874 rows.
    const std::string path = dir.WriteFile("x.bin", Pattern(1064)).string();
    OpenThroughTheLink(path);
    EXPECT_EQ(files.openDialogs, 1);
    EXPECT_EQ(dialog.windowTitle(), "Calmira file : x.bin");
    EXPECT_EQ(List().model()->rowCount(), 874);
    EXPECT_EQ(Text(1000).toStdString(), path);
    EXPECT_TRUE(Text(1002).endsWith("Rf version 3 file. Double click 'Dec Value' to edit."))
        << Text(1002).toStdString();
    EXPECT_EQ(Cell(0, 0).trimmed(), "CalibFileVerMaj");
    EXPECT_EQ(Cell(0, 1), "1");
    EXPECT_EQ(Cell(0, 2), "0x1");
    // A copy of the record, used to show that the cancelled open leaves it unchanged.
    const auto record = dialog.Core().sNewCalibMeasVer3.bytes;

    // Queuing no value stands for the user cancelling the Open dialog.
    files.opens.push_back(std::nullopt);
    QTest::mouseClick(Control(1000), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(Text(1002), "File open cancelled.");
    EXPECT_EQ(List().model()->rowCount(), 874);
    EXPECT_EQ(Text(1000).toStdString(), path);
    EXPECT_EQ(dialog.Core().sNewCalibMeasVer3.bytes, record);
}

// A name that is not UTF-8 keeps its bytes from the chooser through the path
// line to the next read of the file.
TEST_F(CalmiraWindow, ALatin1FileNameIsReadAgainAfterTheLittleEndianTick) {
    // The lone high byte makes the name invalid as UTF-8.
    const std::string path = dir.WriteFile("caf\xe9.bin", Pattern(1064)).string();
    OpenThroughTheLink(path);
    EXPECT_EQ(List().model()->rowCount(), 874);
    EXPECT_EQ(dialog.Core().filePath, path);
    // Ticking the byte-order box 1020 reads the file again from the stored path, so that path must
    // still name the same bytes.
    QTest::mouseClick(Control<QCheckBox>(1020), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(dialog.Core().littleEndian, 1);
    EXPECT_EQ(dialog.Core().filePath, path);
    EXPECT_TRUE(Text(1002).endsWith("done.\nRf version 3 file. Double click 'Dec Value' to edit."))
        << Text(1002).toStdString();
    EXPECT_EQ(List().model()->rowCount(), 874);
    // Only the first 16 characters are compared: the title prefix and the name's first letter,
    // stopping before the byte that is not UTF-8.
    EXPECT_EQ(dialog.windowTitle().toStdString().substr(0, 16), "Calmira file : c");
}

// The list's model under Qt's model tester through a read, an edit, a
// conversion and a second read.
TEST_F(CalmiraWindow, TheListModelPassesQtsTesterWithTheDialogAnswering) {
    // Fatal mode stops the test at the first model rule the list's model breaks while rows are
    // replaced.
    QAbstractItemModelTester tester(List().model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    OpenThroughTheLink(dir.WriteFile("x.bin", Pattern(1064)).string());
    EXPECT_EQ(List().model()->rowCount(), 874);
    // Only column 1, Dec Value, is editable; column 2 holds the hex form.
    EXPECT_EQ(List().model()->flags(List().model()->index(3, 1)) & Qt::ItemIsEditable, Qt::ItemIsEditable);
    EXPECT_EQ(List().model()->flags(List().model()->index(3, 2)) & Qt::ItemIsEditable, Qt::NoItemFlags);
    CellEdit *edit = EditDecValue(0);
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "-3");
    QTest::keyClick(edit, Qt::Key_Return);
    // -3 kept in one byte reads back as 0xFD, its two's complement.
    EXPECT_EQ(Cell(0, 2), "0xFD");
    // Button 1013 converts the record to version 5, which the list shows as 908 rows.
    QTest::mouseClick(Control(1013), Qt::LeftButton);
    EXPECT_EQ(List().model()->rowCount(), 908);
    // A file of 168 bytes reads as a record of 104 rows.
    OpenThroughTheLink(dir.WriteFile("y.bin", Pattern(168)).string());
    EXPECT_EQ(List().model()->rowCount(), 104);
}

// Template 102: caption, system menu, minimise box, modal frame; no maximise box.
TEST_F(CalmiraWindow, TheWindowHasCaptionSystemMenuAndMinimiseBox) {
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
}

TEST_F(CalmiraWindow, ADoubleClickedDecValueIsWrittenBack) {
    OpenThroughTheLink(dir.WriteFile("x.bin", Pattern(1064)).string());
    CellEdit *edit = EditDecValue(0);
    ASSERT_NE(edit, nullptr);
    // The editor opens with the current value selected, so typing replaces it.
    EXPECT_EQ(edit->selectedText(), "1");
    QTest::keyClicks(edit, "258");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(List().GetActiveEdit(), nullptr);
    EXPECT_EQ(dialog.Core().fieldEntries[0].value, 258);
    // 258 is 0x102, so the record's byte 0 becomes 2 and the hex cell shows 0x2, while Dec Value
    // keeps 258.
    EXPECT_EQ(dialog.Core().sNewCalibMeasVer3.bytes[0], 2);
    EXPECT_EQ(Cell(0, 1), "258");
    EXPECT_EQ(Cell(0, 2), "0x2");
    EXPECT_TRUE(dialog.isVisible());
    // A result of 0 with the dialog still visible means Return ended the edit without closing the
    // dialog.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty()); // no button ran
    EXPECT_TRUE(Text(1002).endsWith("to edit."));
}

// The editor's text reaches the record only when the edit ends in it; Qt's
// own commit of an editor through the delegate writes nothing.
TEST_F(CalmiraWindow, AnEditReachesTheRecordOnlyWhenItEnds) {
    OpenThroughTheLink(dir.WriteFile("x.bin", Pattern(1064)).string());
    const auto record = dialog.Core().sNewCalibMeasVer3.bytes;
    CellEdit *edit = EditDecValue(0);
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "258");
    // Calling the delegate's setModelData directly stands in for a commit Qt would make on its
    // own. Neither the entry nor the record may change, and the editor stays open.
    List().itemDelegate()->setModelData(edit, List().model(), List().model()->index(0, 1));
    EXPECT_EQ(dialog.Core().fieldEntries[0].value, 1);
    EXPECT_EQ(dialog.Core().sNewCalibMeasVer3.bytes, record);
    EXPECT_EQ(List().GetActiveEdit(), edit);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(dialog.Core().fieldEntries[0].value, 258);
    EXPECT_EQ(dialog.Core().sNewCalibMeasVer3.bytes[0], 2);
    EXPECT_EQ(Cell(0, 2), "0x2");
}

TEST_F(CalmiraWindow, EditsEndedEachWay) {
    struct Case {
        const char *name;
        std::function<void(CellEdit *)> end;
        int entry; // the value of row 2 afterwards; the file gives 3862 (0x0F16)
        int lowByte;
    };
    // Each case types 42 over row 2 and ends the edit a different way. Only Escape keeps the value
    // read from the file.
    const std::vector<Case> cases{
        {"escape cancels", [](CellEdit *e) { QTest::keyClick(e, Qt::Key_Escape); }, 3862, 0x16},
        {"a click elsewhere accepts", [&](CellEdit *) { Click(9, 0); }, 42, 42},
        {"the wheel accepts",
         [&](CellEdit *) {
             // One notch of the wheel turned downwards: -120 in Qt's angle units, sent to the
             // list's viewport.
             QWheelEvent wheel(QPointF(5, 5), List().viewport()->mapToGlobal(QPointF(5, 5)), QPoint(),
                               QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(List().viewport(), &wheel);
         },
         42, 42},
        {"a button click accepts", [&](CellEdit *) { QTest::mouseClick(Control(1010), Qt::LeftButton); }, 42,
         42},
    };
    const std::string path = dir.WriteFile("x.bin", Pattern(1064)).string();
    for (const Case &c : cases) {
        // Opening the same file again before each case restores row 2.
        OpenThroughTheLink(path);
        CellEdit *edit = EditDecValue(2);
        ASSERT_NE(edit, nullptr) << c.name;
        QTest::keyClicks(edit, "42");
        c.end(edit);
        EXPECT_EQ(List().GetActiveEdit(), nullptr) << c.name;
        EXPECT_EQ(dialog.Core().fieldEntries[2].value, c.entry) << c.name;
        // 42 fits in the low byte unchanged.
        EXPECT_EQ(dialog.Core().sNewCalibMeasVer3.bytes[2], c.lowByte) << c.name;
        EXPECT_TRUE(dialog.isVisible()) << c.name;
    }
}

TEST_F(CalmiraWindow, OnlyTheDecValueColumnOpensAnEditor) {
    OpenThroughTheLink(dir.WriteFile("x.bin", Pattern(1064)).string());
    // Column 0 (Variable) and column 2 (hex) open no editor.
    DoubleClick(3, 0);
    EXPECT_EQ(List().GetActiveEdit(), nullptr);
    DoubleClick(3, 2);
    EXPECT_EQ(List().GetActiveEdit(), nullptr);
    // The clicks in column 2 left the focus column at 0.
    EXPECT_EQ(List().GetFocusColumn(), 0);
    QTest::keyClick(&List(), Qt::Key_Right);
    QTest::keyClick(&List(), Qt::Key_Right);
    // Of the two Right presses, the second does not reach column 2; focus stops at Dec Value.
    EXPECT_EQ(List().GetFocusColumn(), 1);
    QTest::keyClick(&List(), Qt::Key_Return); // Return edits nothing and ends nothing
    EXPECT_EQ(List().GetActiveEdit(), nullptr);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(CalmiraWindow, ButtonsConvertZeroSaveCopyAndReread) {
    // Copy (1004) with no file open puts empty text on the clipboard.
    QTest::mouseClick(Control(1004), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "");
    const std::string path = dir.WriteFile("x.bin", Pattern(1064)).string();
    OpenThroughTheLink(path);

    // Converting to version 5 grows the list from 874 to 908 rows.
    QTest::mouseClick(Control(1013), Qt::LeftButton);
    EXPECT_EQ(Text(1002), "Done, displaying corresponding new RF file....");
    EXPECT_EQ(List().model()->rowCount(), 908);
    QTest::mouseClick(Control(1016), Qt::LeftButton);
    EXPECT_EQ(Text(1002), "Done, zeroing temp comp....");
    QTest::mouseClick(Control(1015), Qt::LeftButton);
    EXPECT_EQ(Text(1002), "Done, zeroing freq comp....");

    files.saves.push_back((dir.Path() / "out.txt").string());
    QTest::mouseClick(Control(1010), Qt::LeftButton);
    EXPECT_EQ(Text(1002), "Done. Bin file saved...");
    // The file is saved as out.bin rather than out.txt, and the version 5 record is 1100 bytes
    // long.
    EXPECT_EQ(TempDir::ReadFile(dir.Path() / "out.bin").size(), 1100u);

    QTest::mouseClick(Control(1004), Qt::LeftButton);
    // The copy puts the core's text dump, headed by the version 5 record's name, on the clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), dialog.Core().textDump);
    EXPECT_TRUE(dialog.Core().textDump.starts_with("sNewCalibMeasVer5 values=\r\n"));

    // The box re-reads the file with the other byte order: the edit is gone.
    CellEdit *edit = EditDecValue(3);
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "99");
    QTest::keyClick(edit, Qt::Key_Return);
    // The tick reads the file again as version 3 with 874 rows, so the 99 typed into row 3 is
    // lost.
    QTest::mouseClick(Control<QCheckBox>(1020), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(Control<QCheckBox>(1020)->isChecked());
    EXPECT_EQ(dialog.Core().littleEndian, 1);
    EXPECT_EQ(dialog.Core().RfVersionCode, 3);
    EXPECT_EQ(List().model()->rowCount(), 874);
    EXPECT_NE(dialog.Core().fieldEntries[3].value, 99);
}

TEST_F(CalmiraWindow, ReturnClicksTheFocusedButtonAndEscapeQuits) {
    QPushButton *copy = Control<QPushButton>(1013);
    copy->setFocus(Qt::TabFocusReason);
    // Return on the focused button 1013 presses it. With no file open, the conversion answers that
    // it only goes from version 3 to version 5.
    QTest::keyClick(copy, Qt::Key_Return);
    EXPECT_EQ(Text(1002), "Conversion only RF version 3 -> RF version 5!\n");
    EXPECT_TRUE(dialog.isVisible());
    // Escape in the list rejects and hides the dialog.
    QTest::keyClick(&List(), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(CalmiraWindow, TabFollowsTheTemplateOrder) {
    std::vector<QString> order;
    QWidget *at = &List();
    // Takes eleven Tab stops after the list, skipping widgets that are hidden or take no Tab
    // focus.
    for (int i = 0; i < 11; ++i) {
        at = at->nextInFocusChain();
        while (!(at->focusPolicy() & Qt::TabFocus) || !at->isVisible()) {
            at = at->nextInFocusChain();
        }
        order.push_back(at->objectName());
    }
    EXPECT_EQ(order, (std::vector<QString>{"1004", "1009", "1012", "1013", "1018", "1015", "1016", "1010",
                                           "2", "1020", "1011"}));
}

TEST(CalmiraAbout, TextsOfTheAboutBox) {
    // The About box is built without being shown; its labels are read directly.
    AboutDlg about;
    EXPECT_EQ(about.windowTitle(), "About Calmira");
    QStringList texts;
    for (const QLabel *label : about.findChildren<QLabel *>()) {
        texts << label->text();
    }
    EXPECT_TRUE(
        texts.contains("Calmira v6.2.2\nTo Read, display and convert RF cal data.\n\nUnofficial develpment "
                       "tool only, not for distribution outside company"));
    EXPECT_TRUE(texts.contains("Version 6.2.2.0"));
    auto *ok = about.findChild<QPushButton *>("1");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "OK");
    // OK (id 1) is the default button, so Return in the box presses it.
    EXPECT_TRUE(ok->isDefault());
}

} // namespace
} // namespace rfcal::ui
