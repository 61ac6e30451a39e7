#pragma once
#include "rfcal/CalFileView.h"

#include "vrdn/testing/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rfcal::testing {

// Snapshots the feedback line at every show and the row count at every
// refresh, in one sequence: "show:<feedback>" and "count:<n>".
class RecordingView : public CalFileView {
public:
    std::vector<std::string> events;
    ControlValues controls; // what the controls hold when read back
    std::string saveChoice; // what the Save As dialog returns
    int saveDialogs = 0;
    std::optional<std::string> openChoice; // what the Open dialog returns
    std::string title;
    std::optional<std::string> clipboard;
    std::vector<std::string> messages;

    void ShowControls(const ControlValues &values) override {
        events.push_back("show:" + values.feedback);
        controls = values;
    }
    ControlValues ReadControls() override { return controls; }
    void SetFieldCount(std::size_t count) override { events.push_back("count:" + std::to_string(count)); }
    std::string ChooseSaveFile() override {
        ++saveDialogs;
        return saveChoice;
    }
    std::optional<std::string> ChooseOpenFile() override {
        events.push_back("open");
        return openChoice;
    }
    void SetTitle(const std::string &text) override {
        events.push_back("title:" + text);
        title = text;
    }
    void CopyToClipboard(const std::string &text) override { clipboard = text; }
    void ShowMessage(const std::string &text) override {
        events.push_back("message:" + text);
        messages.push_back(text);
    }
    void InvalidateCellText(int firstRow, int lastRow, int column) override {
        events.push_back("invalidate:" + std::to_string(firstRow) + "-" + std::to_string(lastRow) + "/" +
                         std::to_string(column));
    }
};

// Neighbouring bytes always differ, so misplaced or unreversed fields show.
inline std::string PatternBytes(std::size_t size, unsigned seed = 1) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i * 7 + seed);
    }
    return bytes;
}

inline std::vector<std::uint8_t> AsBytes(const std::string &text) { return {text.begin(), text.end()}; }

} // namespace rfcal::testing
