// Writes a picture of Calmira's window with a generated version 7 file
// loaded, a row selected and the focus cell on "Dec Value":
//   calmira_screenshot OUT.png
#include "calmira_ui/CalFileDlgWidget.h"
#include "calmira_ui/CellListCtrl.h"
#include "calmira_ui/CommandEvent.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <cstdio>

namespace {

// Answers the Open dialog with one file; nothing else is asked.
class OneFile : public rfcal::ui::FileChooser, public rfcal::ui::MessageSink {
public:
    // Every Open request gets the same path, Save As gets "" as if cancelled, and messages are
    // dropped.
    explicit OneFile(std::string path) : path_(std::move(path)) {}
    std::optional<std::string> ChooseOpenFile(QWidget *) override { return path_; }
    std::string ChooseSaveFile(QWidget *) override { return {}; }
    void ShowMessage(QWidget *, const std::string &) override {}

private:
    std::string path_;
};

// Length of the generated file, in bytes.
constexpr int kVersion7Bytes = 3700;
constexpr int kShownRow = 4;

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fputs("usage: calmira_screenshot OUT.png\n", stderr);
        return 2;
    }
    // With no platform set, the window renders offscreen and needs no display; a platform that is
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const QString file = QDir::temp().filePath("cal_v7.bin");
    QByteArray bytes(kVersion7Bytes, '\0');
    // Each byte is (i * 7 + 1) % 64, so the bytes cycle through 0 to 63: byte 0 is 1, byte 9 is 0.
    for (int i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>((i * 7 + 1) % 64);
    }
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        return 1;
    }
    out.close();

    OneFile files(file.toStdString());
    rfcal::ui::CalFileDlgWidget dialog(files, files);
    dialog.show();
    dialog.activateWindow();
    if (!QTest::qWaitForWindowActive(&dialog)) {
        return 1;
    }
    // The same command a click on the path label sends, so the dialog calls the core's
    // OnSelectFile, which takes its file through OneFile.
    rfcal::ui::CommandEvent click(1000, 0);
    QApplication::sendEvent(&dialog, &click);
    rfcal::ui::CellListCtrl &list = dialog.List();
    list.setFocus();
    // Row 4 becomes current in column 1 and is selected, then the list's focus column moves to
    // column 1, "Dec Value".
    list.setCurrentIndex(list.model()->index(kShownRow, 1));
    list.selectRow(kShownRow);
    list.MoveFocusColumn(1);
    QApplication::processEvents();
    QFile::remove(file);
    // The exit status is 0 only when the PNG is written, 1 for any failure and 2 for a wrong
    // argument count.
    return dialog.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
