/*
 * Checks AppInfo against real files in a temporary folder. LoadCaption reads "hex key==text" lines
 * into a table that GetString searches, and message keys carry a leading F. CheckString asks for a
 * fixed set of message ids, and SetWindowCaption fills a dialog's children by id. The shell
 * helpers report failures through the installed IUserNotifier.
 */
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kestrant/AppInfo.h"
#include "kestrant/ICaptionWindow.h"
#include "kestrant/IUserNotifier.h"
#include "vrdn/testing/ScopedEnv.h"
#include "vrdn/testing/TempDir.h"

namespace {

// Key of a line "F<low>": the F becomes bits 32 to 35, so "F10000001" gives 0xF10000001.
constexpr uint64_t Message(uint32_t low) { return (uint64_t{0xF} << 32) | low; }

TEST(AppInfoTest, LoadsTheFirstEightyLines) {
    vrdn::testing::TempDir dir;
    std::string text;
    for (int i = 1; i <= 85; ++i) {
        text += std::to_string(i * 100) + "==text " + std::to_string(i) + "\n";
        if (i == 3)
            text += "\n"; // empty lines do not count
    }
    AppInfo info;
    ASSERT_EQ(info.LoadCaption(dir.WriteFile("a.lng", text).string()), 1);
    ASSERT_NE(info.GetString(0x8000), nullptr); // line 80: key 8000 hex
    EXPECT_STREQ(info.GetString(0x8000), "text 80");
    EXPECT_EQ(info.GetString(0x8100), nullptr);
}

TEST(AppInfoTest, LineForms) {
    vrdn::testing::TempDir dir;
    const std::string text = "3e8==a==b\r\n"
                             "F10000001==Start\r\n"
                             "3e9==after a message\n"
                             "zz==unreadable\n"
                             "F10000002==after the unreadable key\n";
    AppInfo info;
    ASSERT_EQ(info.LoadCaption(dir.WriteFile("a.lng", text).string()), 1);
    EXPECT_STREQ(info.GetString(0x3e8), "a==b");                // only the first "==" separates
    EXPECT_STREQ(info.GetString(Message(0x10000001)), "Start"); // '\r' dropped
    EXPECT_STREQ(info.GetString(0x3e9), "after a message");
    EXPECT_EQ(info.GetString(Message(0x10000002)), nullptr); // the table ends at the unreadable line
}

TEST(AppInfoTest, ReloadClearsAndMissingFileFails) {
    vrdn::testing::TempDir dir;
    AppInfo info;
    ASSERT_EQ(info.LoadCaption(dir.WriteFile("a.lng", "1==one\n").string()), 1);
    // A failed load returns 0 and clears the earlier table, and a copy made afterwards is empty
    // too.
    EXPECT_EQ(info.LoadCaption((dir / "missing.lng").string()), 0);
    EXPECT_EQ(info.GetString(1), nullptr);
    AppInfo copy = info;
    EXPECT_EQ(copy.GetString(1), nullptr);
}

TEST(AppInfoTest, CheckStringNeedsEveryMessage) {
    // Ten inclusive id ranges, holding 5+3+6+14+1+2+6+2+6+4 = 49 ids.
    const std::vector<std::pair<uint32_t, uint32_t>> ranges = {
        {0x10000001, 0x10000005}, {0x10000011, 0x10000013}, {0x10000021, 0x10000026},
        {0x10000031, 0x1000003E}, {0x11000001, 0x11000001}, {0x11000011, 0x11000012},
        {0x11000021, 0x11000026}, {0x12000001, 0x12000002}, {0x12000011, 0x12000016},
        {0x12000021, 0x12000024}};
    std::vector<std::string> lines;
    for (const auto &[first, last] : ranges) {
        for (uint32_t id = first; id <= last; ++id) {
            char line[64];
            // Lower-case prefix padded to eight digits, e.g. "f10000001==m".
            std::snprintf(line, sizeof line, "f%08x==m\n", id);
            lines.push_back(line);
        }
    }
    ASSERT_EQ(lines.size(), 49u);
    vrdn::testing::TempDir dir;
    std::string all;
    for (const auto &l : lines)
        all += l;
    AppInfo info;
    info.LoadCaption(dir.WriteFile("all.lng", all).string());
    EXPECT_TRUE(info.CheckString());
    std::string missing;
    // Leaves out only the last id, 0x12000024, which alone makes the check fail.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        missing += lines[i];
    info.LoadCaption(dir.WriteFile("missing.lng", missing).string());
    EXPECT_FALSE(info.CheckString());
}

class FakeDialog : public ICaptionWindow {
public:
    // Each child starts with empty text, so a child that SetWindowCaption never touches stays "".
    explicit FakeDialog(std::vector<unsigned> ids) : ids_(std::move(ids)), texts_(ids_.size()) {}
    size_t ChildCount() const override { return ids_.size(); }
    unsigned ChildId(size_t index) const override { return ids_[index]; }
    void SetChildText(size_t index, const std::string &text) override { texts_[index] = text; }
    std::vector<unsigned> ids_;
    std::vector<std::string> texts_;
};

TEST(AppInfoTest, CaptionsStopAtTheFirstMessageEntry) {
    vrdn::testing::TempDir dir;
    AppInfo info;
    // Only keys before the first message entry count as captions. So 0x3e9 gets "Cancel" and 0x3e8
    // gets "OK". 0x3ea, listed after "f10000001", stays empty like the unknown 0x3eb.
    info.LoadCaption(dir.WriteFile("a.lng", "3e8==OK\n3e9==Cancel\nf10000001==msg\n3ea==late\n").string());
    FakeDialog dialog({0x3e9, 0x3ea, 0x3e8, 0x3eb});
    info.SetWindowCaption(dialog);
    EXPECT_EQ(dialog.texts_, (std::vector<std::string>{"Cancel", "", "OK", ""}));
}

class RecordingNotifier : public IUserNotifier {
public:
    void ShowError(const std::string &title, const std::string &text) override {
        shown.push_back(title + "|" + text);
    }
    std::vector<std::string> shown;
};

TEST(AppInfoTest, ShellHelpers) {
    RecordingNotifier notifier;
    // The notifier is a local, so it is unset again before the test ends.
    SetUserNotifier(&notifier);
    AppInfo info;
    EXPECT_FALSE(info.OpenDM());
    ASSERT_EQ(notifier.shown.size(), 1u);
    EXPECT_NE(notifier.shown[0].find("Fail to open device manager"), std::string::npos);
    std::string folder = "/tmp/a/b";
    EXPECT_FALSE(info.OpenCmdline(folder));
    EXPECT_FALSE(info.OpenHelp(""));
    SetUserNotifier(nullptr);

    EXPECT_FALSE(AppInfo::GetWinVer().empty());
    // Both helpers here are expected to succeed without a notifier installed.
    EXPECT_TRUE(info.SystemUSBFix());
}

TEST(AppInfoTest, RestUsbNumRemovesOnlyTheMappingFile) {
    vrdn::testing::TempDir dir;
    // Points the state folder at the temporary folder so RestUSBNum works there.
    vrdn::testing::ScopedEnv state("VRDN_STATE_DIR", dir.Path().string());
    dir.WriteFile("USBMapping", "1:=x\n");
    dir.WriteFile("other", "keep");
    AppInfo info;
    EXPECT_TRUE(info.RestUSBNum());
    EXPECT_FALSE(std::filesystem::exists(dir / "USBMapping"));
    EXPECT_TRUE(std::filesystem::exists(dir / "other"));
    // A second call finds no mapping file and still reports success.
    EXPECT_TRUE(info.RestUSBNum()); // nothing to remove is fine
}

} // namespace
