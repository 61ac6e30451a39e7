/*
 * Runs ConfigurationLogic against a temporary program folder. The fixture sets the loader's app
 * path and the current directory to that folder and fills it with language files, profiles and an
 * image tree. Each test changes the ConfigurationModel as the dialog would, calls Init, OnApply or
 * an event handler, and then checks the model, the FakePrompt boxes, the FakeFileDialogs requests
 * and the keys written to PortSettings.ini. One test also loads the written file into a real
 * Station, and another reopens the dialog to check it shows the saved choices.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "kestrant/ProfileWriter.h"
#include "tarrowin/ConfigurationLogic.h"
#include "tarrowin/ImageFolderList.h"
#include "tarrowin/Settings.h"
#include "tarrowin/Station.h"
#include "tarrowin/TextIds.h"
#include "tarrowin_fakes/FakePrompt.h"
#include "tarrowin_fakes/Texts.h"
#include "vrdn/testing/TempDir.h"

namespace tarrowin {
namespace {

using fakes::T;
using vrdn::testing::TempDir;

// A minimal profile with one partition. Tests give the same name to two files to check that names
// are listed once.
std::string Profile(const std::string &name) {
    return "<profile name=\"" + name +
           "\" options=\"\">\n  <partition name=\"boot\" file=\"boot.img\"/>\n</profile>\n";
}

// A program folder with languages (full, broken, without menu texts),
// profiles (two of one name, one unloadable) and an image tree A/X with
// A/variants/X.
class ConfigurationTest : public ::testing::Test {
protected:
    ConfigurationTest() {
        ImageInfo::sAppPath = App();
        app.WriteFile("lng/English.lng", fakes::LanguageText(fakes::Line(130, "Settings of the station") +
                                                             fakes::Line(129, "Menu")));
        app.WriteFile("lng/Broken.lng", fakes::Line(1080, "Apply") + fakes::Line(text::kIdle, "only one"));
        app.WriteFile("lng/NoMenu.lng", fakes::LanguageText());
        app.WriteFile("lng/folder.lng/inside.lng", "x");
        app.WriteFile("profile/a.xml", Profile("Phone"));
        app.WriteFile("profile/b.xml", Profile("Phone"));
        app.WriteFile("profile/c.xml", Profile("Tablet"));
        app.WriteFile("profile/d.xml", "<profile");
        app.WriteFile("A/X/boot.img", "boot");
        std::filesystem::create_directories(app / "A/variants/X");
        std::filesystem::current_path(app.Path());
    }
    // Leaves the temporary folder as the current directory before the members, TempDir among them,
    // are destroyed.
    ~ConfigurationTest() override { std::filesystem::current_path("/"); }

    std::string App() const { return app.Path().string(); }
    std::string Ini() const { return App() + "/PortSettings.ini"; }
    void WriteIni(const std::string &text) { app.WriteFile("PortSettings.ini", text); }
    std::string Read(const std::string &section, const std::string &key) {
        return ProfileWriter::ReadString(section, key, "<none>", Ini());
    }
    int Index(const ComboList &list, const std::string &entry) {
        for (size_t i = 0; i < list.entries.size(); ++i) {
            if (list.entries[i] == entry) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    TempDir app;
    ConfigurationModel model;
    AppInfo table;
    fakes::FakePrompt prompt;
    fakes::FakeFileDialogs dialogs;
    // logic is declared after model, table, prompt and dialogs, so the references it is built from
    // already exist.
    ConfigurationLogic logic{model, table, prompt, dialogs};
};

TEST_F(ConfigurationTest, DefaultsWithoutASettingsFile) {
    logic.Init(nullptr);
    for (const std::string &port : model.portText) {
        EXPECT_EQ(port, "");
    }
    EXPECT_EQ(model.postChoice, 0);
    EXPECT_FALSE(model.normalToSecure);
    EXPECT_FALSE(model.otpEnabled);
    // The default root is the program folder.
    EXPECT_EQ(model.imageFolders.entries, std::vector<std::string>{App() + "/A/variants/X"});
    EXPECT_EQ(model.imageFolders.selected, 0);
    // Listed without the .lng suffix and sorted, with "Broken" first. The folder named folder.lng
    // is not listed.
    EXPECT_EQ(model.languages.entries, (std::vector<std::string>{"Broken", "English", "NoMenu"}));
    EXPECT_EQ(model.languages.selected, 0) << "\"default\" selects the first entry";
    // The unloadable profile is listed under the empty name; equal names once.
    EXPECT_EQ(model.profiles.entries, (std::vector<std::string>{"", "Phone", "Tablet"}));
    EXPECT_EQ(model.profilePaths.at("Phone"), "/profile/a.xml");
    EXPECT_EQ(model.profilePaths.at(""), "/profile/d.xml");
    EXPECT_EQ(model.profiles.selected, -1);
    EXPECT_EQ(model.downloadModeCaption, "Download Mode");
    EXPECT_EQ(model.hint, "Please select Android System image folder and XML file in \"ravoder\" folder");
}

TEST_F(ConfigurationTest, ApplyThenLoadSettingsRoundTrip) {
    logic.Init(nullptr);
    // The fourth port is empty, so DIAG4's PORT is written empty.
    model.portText = {"11", "12", "13", "", "15", "16", "17", "18", "199"};
    model.profiles.Select(Index(model.profiles, "Tablet"));
    model.languages.Select(Index(model.languages, "English"));
    model.postChoice = 2;
    model.normalToSecure = true;
    model.otpPath = App() + "/otp.bin";
    ASSERT_TRUE(logic.OnApply());
    EXPECT_TRUE(prompt.boxes.empty());
    // The variants entry X is stored as its image folder A/X, and applying also makes A/X the
    // current directory.
    EXPECT_EQ(Read("Image", "PATH"), App() + "/A/X");
    EXPECT_EQ(Read("Image", "AP"), "/profile/c.xml");
    EXPECT_EQ(Read("Default", "PostDownload"), "2");
    EXPECT_EQ(Read("Default", "language"), "/lng/English.lng");
    EXPECT_EQ(Read("OTP", "Normal2Secure"), "True");
    EXPECT_EQ(Read("DIAG4", "PORT"), "");
    EXPECT_EQ(std::filesystem::current_path(), App() + "/A/X");

    StationContext context;
    Station station{context};
    const StartupSettings loaded = LoadSettings(station);
    EXPECT_EQ(loaded.imageFolder, App() + "/A/X");
    // The stored profile path begins with "/", so joining it to the app path gives a double slash.
    EXPECT_EQ(station.Images().GetApFullPath(), App() + "//profile/c.xml");
    EXPECT_GT(station.Images().GetApXmlScriptSize(), 0u);
    EXPECT_EQ(station.SlotAt(0).Port(), 11);
    EXPECT_EQ(station.SlotAt(3).Port(), 0);
    EXPECT_EQ(station.SlotAt(8).Port(), 199);
    EXPECT_EQ(station.Images().GetPostAction(), "2");
    EXPECT_TRUE(station.Images().DoOTP());

    // The dialog shows the same choices again.
    ConfigurationModel again;
    AppInfo againTable;
    ConfigurationLogic reopened(again, againTable, prompt, dialogs);
    reopened.Init(nullptr);
    EXPECT_EQ(again.portText, model.portText);
    EXPECT_EQ(again.profiles.Text(), "Tablet");
    EXPECT_EQ(again.languages.Text(), "English");
    EXPECT_EQ(again.postChoice, 2);
    EXPECT_TRUE(again.normalToSecure);
    EXPECT_TRUE(again.otpEnabled);
    EXPECT_EQ(again.caption, "Settings of the station");
}

TEST_F(ConfigurationTest, PortsOutsideTheListSelectNothing) {
    // Ports 0 and 250 show empty while 12 and 199 are kept. Applying then writes DIAG5 back empty.
    WriteIni("[DIAG3]\nPORT=12\n[DIAG4]\nPORT=0\n[DIAG5]\nPORT=250\n[DIAG6]\nPORT=199\n");
    logic.Init(nullptr);
    EXPECT_EQ(model.portText[2], "12");
    EXPECT_EQ(model.portText[3], "");
    EXPECT_EQ(model.portText[4], "");
    EXPECT_EQ(model.portText[5], "199");
    model.profiles.Select(1);
    ASSERT_TRUE(logic.OnApply());
    EXPECT_EQ(Read("DIAG5", "PORT"), "");
    EXPECT_EQ(Read("DIAG3", "PORT"), "12");
}

TEST_F(ConfigurationTest, PostDownloadAndStoredChoices) {
    // Values outside 0 to 2, or non-numbers, fall back to choice 0.
    const std::pair<std::string, int> cases[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 0}, {"x", 0}};
    for (const auto &[value, choice] : cases) {
        // The language uses backslashes and a lower-case name, and the profile path has a
        // different case; both must still match.
        WriteIni("[Default]\nPostDownload=" + value +
                 "\nlanguage=\\lng\\nomenu.lng\n[Image]\nAP=/PROFILE/c.xml\n");
        ConfigurationModel fresh;
        ConfigurationLogic init(fresh, table, prompt, dialogs);
        init.Init(nullptr);
        EXPECT_EQ(fresh.postChoice, choice) << value;
        EXPECT_EQ(fresh.languages.Text(), "NoMenu") << "language matched without case";
        EXPECT_EQ(fresh.profiles.Text(), "Tablet") << "profile path matched without case";
    }
}

TEST_F(ConfigurationTest, ImageFoldersComeFromVariantsSiblings) {
    TempDir other;
    other.WriteFile("P/N/boot.img", "x");
    other.WriteFile("P/M/boot.img", "x");
    // Here N under variants is a file and M a folder; both count. Q has no variants folder, so
    // Q/lone is skipped.
    other.WriteFile("P/variants/N", "1[boot]=boot.img=0+\n"); // the variants file
    std::filesystem::create_directories(other / "P/variants/M");
    other.WriteFile("Q/lone/boot.img", "x"); // no variants folder: not listed
    logic.Init(nullptr);
    // The returned 3 is the size of the whole list, including the entry from Init.
    EXPECT_EQ(FillImageFolderList(model, other.Path().string()), 3u);
    const std::string root = other.Path().string();
    // Each new entry goes first; the list keeps the earlier search's entry.
    EXPECT_EQ(
        model.imageFolders.entries,
        (std::vector<std::string>{root + "/P/variants/N", root + "/P/variants/M", App() + "/A/variants/X"}));
    EXPECT_EQ(model.imageFolders.Text(), root + "/P/variants/N");
    EXPECT_TRUE(model.dropDownImageFolders);
    // A second search finds the same entries and only selects them.
    FillImageFolderList(model, (other / "P").string());
    EXPECT_EQ(model.imageFolders.entries.size(), 3u);
    EXPECT_EQ(ImageFolderOf(root + "/P/variants/N"), root + "/P/N");
    EXPECT_EQ(ImageFolderOf("A/variants/X"), "A/X");
}

TEST_F(ConfigurationTest, ApplyRefusesAnEmptyPathOrProfile) {
    logic.Init(nullptr);
    model.portText[0] = "11";
    // Deselecting the image folder gives an empty path.
    model.imageFolders.Select(-1);
    EXPECT_FALSE(logic.OnApply());
    EXPECT_EQ(prompt.boxes, std::vector<std::string>{"error:Empty Path!"});
    // Ports are written before the path check, so they stay written after the refusal.
    EXPECT_EQ(Read("DIAG1", "PORT"), "11") << "the keys before the check stay written";
    EXPECT_EQ(Read("Image", "PATH"), "<none>");

    prompt.boxes.clear();
    model.imageFolders.Select(0);
    model.profiles.Select(-1);
    model.normalToSecure = true;
    // Without a profile, the OTP key and the image path are written, but AP and PostDownload are
    // not.
    EXPECT_EQ(logic.SaveImageSettings(), ConfigurationLogic::kEmptyProfile);
    EXPECT_FALSE(logic.OnApply());
    EXPECT_EQ(prompt.boxes.back(), "error:Empty Profile!");
    EXPECT_EQ(Read("OTP", "Normal2Secure"), "True");
    EXPECT_EQ(Read("Image", "PATH"), App() + "/A/X");
    EXPECT_EQ(Read("Image", "AP"), "<none>");
    EXPECT_EQ(Read("Default", "PostDownload"), "<none>");
}

TEST_F(ConfigurationTest, NoRadioButtonGivesSelectOneAndZero) {
    logic.Init(nullptr);
    model.profiles.Select(1);
    // With no radio button chosen, the user gets a notice, 0 is written, and Apply still succeeds.
    model.postChoice = -1;
    EXPECT_TRUE(logic.OnApply());
    EXPECT_EQ(prompt.boxes, std::vector<std::string>{"notice:select one"});
    EXPECT_EQ(Read("Default", "PostDownload"), "0");
}

TEST_F(ConfigurationTest, LanguageChangeRefusesBadFiles) {
    WriteIni("[Default]\nlanguage=/lng/English.lng\n");
    logic.Init(nullptr);
    ASSERT_EQ(model.languages.Text(), "English");
    model.languages.Select(Index(model.languages, "NoMenu"));
    logic.OnLanguageChange();
    EXPECT_TRUE(prompt.boxes.empty());
    EXPECT_EQ(model.languages.Text(), "NoMenu");

    // Broken.lng lacks the needed texts and is refused, and the selection goes back to entry 0.
    model.languages.Select(Index(model.languages, "Broken"));
    logic.OnLanguageChange();
    EXPECT_EQ(prompt.boxes, std::vector<std::string>{"error:lng file error!"});
    EXPECT_EQ(model.languages.selected, 0) << "back to [Default] language read as a number";

    // A listed language whose file is gone gives a load error instead.
    std::filesystem::remove(app / "lng/NoMenu.lng");
    model.languages.Select(Index(model.languages, "NoMenu"));
    logic.OnLanguageChange();
    EXPECT_EQ(prompt.boxes.back(), "error:load lng error!");
    EXPECT_EQ(model.languages.selected, 0);
}

TEST_F(ConfigurationTest, HoverHelpUsesTheDialogsTable) {
    WriteIni("[Default]\nlanguage=/lng/English.lng\n");
    logic.Init(nullptr);
    HoverAreas areas;
    areas.imagePath = {10, 10, 100, 50};
    areas.afterDownload = {10, 60, 100, 100};
    areas.downloadMode = {110, 10, 200, 50};
    areas.portAssignment = {110, 60, 200, 100};
    areas.apply = {300, 300, 380, 330};
    // Points inside an area give its hint. Apply's area is grown by 2 pixels, so (299, 315) and
    // (381, 331) still count.
    const std::tuple<int, int, std::string> cases[] = {
        {50, 30, T(text::kHelpImagePath)},     {50, 80, T(text::kHelpAfterDownload)},
        {150, 30, T(text::kHelpDownloadMode)}, {150, 80, T(text::kHelpPortAssignment)},
        {340, 315, T(text::kHelpApply)},       {299, 315, T(text::kHelpApply)},
        {381, 331, T(text::kHelpApply)},
    };
    for (const auto &[x, y, hint] : cases) {
        model.hint = "before";
        logic.OnHover(areas, x, y);
        EXPECT_EQ(model.hint, hint) << x << "," << y;
    }
    // On an edge, or beyond Apply's 2 pixels, the hint stays.
    for (const auto &[x, y] : {std::pair{10, 30}, {50, 10}, {297, 315}, {382, 315}, {250, 200}}) {
        model.hint = "before";
        logic.OnHover(areas, x, y);
        EXPECT_EQ(model.hint, "before") << x << "," << y;
    }
}

TEST_F(ConfigurationTest, NormalToSecureAsksFirst) {
    logic.Init(nullptr);
    dialogs.file = App() + "/otp.bin";
    model.normalToSecure = true;
    // Ticking asks for confirmation first, then opens a .bin file dialog that starts in the
    // selected image folder.
    logic.OnNormalToSecure();
    EXPECT_TRUE(model.otpEnabled);
    EXPECT_EQ(model.otpPath, App() + "/otp.bin");
    EXPECT_EQ(prompt.boxes,
              std::vector<std::string>{"warning:Make sure you want to do secure convertion, continue?"});
    EXPECT_EQ(dialogs.asked, std::vector<std::string>{"file:" + model.imageFolders.Text() +
                                                      "|Binary File (*.bin);;All File (*)|bin"});

    model.normalToSecure = false;
    logic.OnNormalToSecure();
    EXPECT_FALSE(model.otpEnabled);

    // Answering no unticks Normal2Secure and leaves OTP off.
    prompt.yes = false;
    model.normalToSecure = true;
    logic.OnNormalToSecure();
    EXPECT_FALSE(model.normalToSecure);
    EXPECT_FALSE(model.otpEnabled);
}

TEST_F(ConfigurationTest, TheFolderPickerRefusesLinks) {
    logic.Init(nullptr);
    TempDir other;
    other.WriteFile("P/N/boot.img", "x");
    std::filesystem::create_directories(other / "P/variants/N");
    // A link to the other folder, for the picker to refuse.
    std::filesystem::create_directory_symlink(other.Path(), app / "link");
    model.normalToSecure = true;
    model.otpEnabled = true;

    dialogs.folder = App() + "/link";
    logic.OnBrowseImageFolder();
    EXPECT_EQ(prompt.boxes, std::vector<std::string>{"Browse folder:SFGAO_LINK\n"});
    EXPECT_EQ(model.imageFolders.entries.size(), 1u);
    EXPECT_TRUE(model.normalToSecure) << "nothing chosen, nothing changed";
    // The picker opens at the current image folder text.
    EXPECT_EQ(dialogs.asked.front(), "folder:" + App() + "/A/variants/X");

    dialogs.folder = other.Path().string();
    logic.OnBrowseImageFolder();
    EXPECT_EQ(model.imageFolders.Text(), other.Path().string() + "/P/variants/N");
    // Choosing a real folder selects the first entry found there and clears both OTP choices.
    EXPECT_FALSE(model.normalToSecure);
    EXPECT_FALSE(model.otpEnabled);
    EXPECT_EQ(std::filesystem::current_path(), App() + "/A/variants/X") << "the old text was made current";
}

} // namespace
} // namespace tarrowin
