/*
 * Tests LoadSettings, which reads PortSettings.ini from the program folder set in
 * ImageInfo::sAppPath and spreads its keys over the slot ports, the image info, the job port
 * setting and the returned StartupSettings. Load writes the INI text only when it is nonempty, so
 * an empty string tests the defaults with no file. Each fixture has a fresh temporary program
 * folder. Path values may use either slash and come back with forward slashes; relative ones are
 * joined to the program folder.
 */
#include <gtest/gtest.h>

#include "tarrowin/Settings.h"
#include "tarrowin/Station.h"
#include "vrdn/testing/TempDir.h"

namespace tarrowin {
namespace {

using vrdn::testing::TempDir;

class SettingsTest : public ::testing::Test {
protected:
    // sAppPath is static, so it is shared by every station; each test points it at its own temp
    // folder before loading.
    SettingsTest() { ImageInfo::sAppPath = app.Path().string(); }
    StartupSettings Load(const std::string &ini) {
        if (!ini.empty()) {
            app.WriteFile("PortSettings.ini", ini);
        }
        return LoadSettings(station);
    }
    std::string App() const { return app.Path().string(); }

    TempDir app;
    StationContext context;
    Station station{context};
};

TEST_F(SettingsTest, WithoutAFileEverythingIsDefault) {
    const StartupSettings loaded = Load("");
    for (int slot = 0; slot < Station::kSlotCount; ++slot) {
        EXPECT_EQ(station.SlotAt(slot).Port(), 0);
    }
    EXPECT_EQ(ImageInfo::sBaseFolder, App()) << "the program folder stands in for the drive root";
    EXPECT_EQ(loaded.imageFolder, App());
    EXPECT_EQ(station.Images().GetApFullPath(), App() + "/" + App()) << "a profile that is no file";
    EXPECT_EQ(station.Images().GetApXmlScriptSize(), 0u);
    EXPECT_EQ(loaded.logLevel, 0);
    EXPECT_FALSE(station.Images().DoOTP());
    EXPECT_EQ(station.Images().GetPostAction(), "");
    EXPECT_EQ(station.Images().GetLanguage(), "default");
    EXPECT_EQ(station.Jobs().PortSetting().portKind, 0);
}

TEST_F(SettingsTest, ImageFolderRelativeOrAbsolute) {
    // Backslashes become forward slashes. A value that starts with a slash is kept as an absolute
    // path; any other value is joined to the program folder, so "images\\phone" becomes App() +
    // "/images/phone".
    const std::pair<std::string, std::string> cases[] = {
        {"images/phone", App() + "/images/phone"},
        {"images\\phone", App() + "/images/phone"},
        {"/data/images", "/data/images"},
        {"\\data\\images", "/data/images"},
    };
    for (const auto &[value, folder] : cases) {
        SCOPED_TRACE(value);
        const StartupSettings loaded = Load("[Image]\nPATH=" + value + "\n");
        EXPECT_EQ(ImageInfo::sBaseFolder, folder);
        EXPECT_EQ(loaded.imageFolder, folder);
    }
}

TEST_F(SettingsTest, EveryKeyReachesItsPlace) {
    // Each DIAGn section maps to slot n-1: DIAG1 gives slot 0 and DIAG3 gives slot 2. DIAG9's
    // non-numeric PORT leaves slot 8 at 0, and slot 1, which has no section, also stays 0.
    const StartupSettings loaded = Load("[DIAG1]\nPORT=11\n[DIAG3]\nPORT=12\n[DIAG9]\nPORT=abc\n"
                                        "[Image]\nAP=\\profile\\phone.xml\n"
                                        "[Default]\nPostDownload=2\nlanguage=\\lng\\English.lng\n"
                                        "[OTP]\nNormal2Secure=true\nOTP_path=otp/otp.bin\n"
                                        "[Logger]\nLevel=2\n");
    EXPECT_EQ(station.SlotAt(0).Port(), 11);
    EXPECT_EQ(station.SlotAt(1).Port(), 0);
    EXPECT_EQ(station.SlotAt(2).Port(), 12);
    EXPECT_EQ(station.SlotAt(8).Port(), 0);
    // AP is appended to the program folder after a slash, so its own leading slash makes a double
    // slash. language keeps its leading slash and is not joined, while the relative OTP_path is
    // joined with a single slash.
    EXPECT_EQ(station.Images().GetApFullPath(), App() + "//profile/phone.xml");
    EXPECT_EQ(station.Images().GetPostAction(), "2");
    EXPECT_EQ(station.Images().GetLanguage(), "/lng/English.lng");
    EXPECT_TRUE(station.Images().DoOTP());
    EXPECT_EQ(station.Images().GetOTPImage(), App() + "/otp/otp.bin");
    EXPECT_EQ(loaded.logLevel, 2);
}

TEST_F(SettingsTest, OnlyTrueOrTrueLowerCaseIsTrue) {
    // Only the two spellings "True" and "true" count as true; "TRUE" and "1" both read as false.
    for (const auto &[value, on] : {std::pair{"True", true}, {"true", true}, {"TRUE", false}, {"1", false}}) {
        Load(std::string("[OTP]\nNormal2Secure=") + value + "\n");
        EXPECT_EQ(station.Images().DoOTP(), on) << value;
    }
}

} // namespace
} // namespace tarrowin
