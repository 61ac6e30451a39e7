/*
 * Handles picking an input file and copying the text dump. A new choice clears the old dump and
 * entries, sets the window title from the stored caption plus the bare file name, and reads the
 * file.
 */
#include "rfcal/CalFileDlg.h"

namespace rfcal {
namespace {

constexpr const char *kOpenCancelled = "File open cancelled.";
constexpr const char *kTitleSeparator = " : ";

std::string FileNameOf(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    // Splits on '/' only; a path without one is used whole.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

void CalFileDlg::OnSelectFile() {
    // With no view the choice counts as cancelled, so the view_ uses below run only with a view.
    const std::optional<std::string> chosen = view_ != nullptr ? view_->ChooseOpenFile() : std::nullopt;
    if (!chosen) {
        Report(kOpenCancelled);
        return;
    }
    filePath = *chosen;
    // Cleared before reading, so a file that fails to read leaves an empty list.
    textDump.clear();
    fieldEntries.clear();
    RefreshFieldList();
    // Built from the caption every time, so a second choice replaces the name.
    view_->SetTitle(caption + kTitleSeparator + FileNameOf(filePath));
    UpdateData(false);
    ReadRfFile();
}

void CalFileDlg::OnCopyToClipboard() {
    if (view_ != nullptr) {
        view_->CopyToClipboard(textDump);
    }
}

} // namespace rfcal
