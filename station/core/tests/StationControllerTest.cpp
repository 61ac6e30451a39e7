/*
 * Tests StationController from end to end, with fakes for the view, prompts, device monitor,
 * launcher, loader source and stage. The fixture writes a program folder holding a language file,
 * a profile, one image and PortSettings.ini. The first Controller() call builds the controller and
 * runs Startup on that folder. After controller.reset(), the next call starts over with whatever
 * settings are then on disk. totalSize returns the fixture's total, so image preparation needs no
 * real size.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tarrowin/CallbackTable.h"
#include "tarrowin/DirectSink.h"
#include "tarrowin/StationController.h"
#include "tarrowin/StationLog.h"
#include "tarrowin_fakes/FakeLoaderSource.h"
#include "tarrowin_fakes/FakeMainParts.h"
#include "tarrowin_fakes/FakePrompt.h"
#include "tarrowin_fakes/FakeStage.h"
#include "tarrowin_fakes/Texts.h"
#include "vrdn/platform/clock.h"
#include "vrdn/testing/ScopedEnv.h"
#include "vrdn/testing/TempDir.h"

namespace tarrowin {
namespace {

using vrdn::testing::TempDir;

// A program folder with a profile and a language; the image preparation is
// a stand-in that returns a fixed total.
class StationControllerTest : public ::testing::Test {
protected:
    StationControllerTest() {
        app.WriteFile("lng/English.lng", fakes::LanguageText(fakes::Line(1004, "Go")));
        app.WriteFile("profile/p.xml",
                      "<profile name=\"P\"><partition name=\"boot\" file=\"boot.img\"/></profile>");
        app.WriteFile("images/boot.img", "x");
        WriteSettings(0);
        station.SetSink(&sink);
        captions.children = {{1004, "Start"}, {1078, "Exit"}};
    }
    // OnStart moves the working directory into the image folder, so the destructor moves out
    // before the member TempDir folders are removed.
    ~StationControllerTest() override { std::filesystem::current_path("/"); }

    // Each call rewrites the whole file. level sets the Logger Level, and ports replaces the DIAG
    // sections; by default slot 0 is on port 11.
    void WriteSettings(int level, const std::string &ports = "[DIAG1]\nPORT=11\n") {
        app.WriteFile("PortSettings.ini",
                      "[Image]\nPATH=images\nAP=/profile/p.xml\n[Default]\nlanguage=/lng/English.lng\n"
                      "PostDownload=1\n" +
                          ports + "[Logger]\nLevel=" + std::to_string(level) + "\n");
    }
    StationController &Controller() {
        // Built lazily so a test can change the settings, total or fakes first.
        if (!controller) {
            StationController::Parts parts;
            parts.view = &view;
            parts.prompt = &prompt;
            parts.monitor = &monitor;
            parts.launcher = &launcher;
            // Captures this, so the total set before OnStart is the one OnStart sees.
            parts.totalSize = [this](ImageInfo &) { return total; };
            controller = std::make_unique<StationController>(station, parts);
            controller->Startup(app.Path().string(), captions);
        }
        return *controller;
    }

    TempDir app;
    TempDir state;
    // For the fixture's lifetime, VRDN_PROGRAM_INI points at a file in a separate temp folder.
    vrdn::testing::ScopedEnv ini{"VRDN_PROGRAM_INI", (state / "program.ini").string()};
    fakes::FakeLoaderSource loaders;
    fakes::FakeStage stage;
    StationContext context;
    Station station{context, Station::Sources{&loaders, &stage, nullptr}};
    DirectSink sink{station};
    fakes::FakeView view;
    fakes::FakePrompt prompt;
    fakes::FakeMonitor monitor;
    fakes::FakeLauncher launcher;
    fakes::FakeCaptions captions;
    int64_t total = 1000;
    std::unique_ptr<StationController> controller;
};

TEST_F(StationControllerTest, StartupReadsSettingsLanguageAndLogs) {
    Controller();
    EXPECT_EQ(ImageInfo::sAppPath, app.Path().string());
    EXPECT_EQ(view.imageFolder, app.Path().string() + "/images");
    EXPECT_EQ(station.SlotAt(0).Port(), 11);
    EXPECT_EQ(captions.children[0].text, "Go");
    EXPECT_EQ(captions.children[1].text, "Exit") << "no text, no change";
    EXPECT_STREQ(station.MainTable().GetString(0xF10000001), "T10000001");
    ASSERT_NE(station.Logger(), nullptr);
    EXPECT_STREQ(station.Logger()->GetName(), "logger.Kestrant");
    const std::string name = std::filesystem::path(Controller().LogFilePath()).filename();
    // Only the length and the "Ostm_" prefix are checked, because the rest of the name varies with
    // the time.
    EXPECT_EQ(name.size(), std::string("Ostm_MMDD_HHMMSS.log").size());
    EXPECT_EQ(name.rfind("Ostm_", 0), 0u);
}

TEST_F(StationControllerTest, LogLevelZeroWritesNoFileAndTwoSkipsVerbose) {
    // The default settings use level 0, so shutdown leaves no log file.
    Controller().Shutdown();
    EXPECT_FALSE(std::filesystem::exists(Controller().LogFilePath()));
    controller.reset();

    WriteSettings(2);
    Controller();
    // At level 2 this Verbose line is dropped, while the header lines with the level, Windows
    // version and app version are written.
    StationLog(station.Logger(), Severity::Verbose, __LINE__, "a verbose line");
    Controller().Shutdown();
    const std::string log = TempDir::ReadFile(Controller().LogFilePath());
    EXPECT_NE(log.find("======================Veradyne Quorlane Logger (Level = 2)======================"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("WindowsVer: "), std::string::npos);
    EXPECT_NE(log.find(".  AppVer: Veradyne Ostmark V1.4.5.0"), std::string::npos);
    EXPECT_EQ(log.find("a verbose line"), std::string::npos);
}

TEST_F(StationControllerTest, StartWithoutAFolderDoesNothing) {
    Controller();
    // An empty folder text, or one naming no folder ("x"), makes OnStart return false with no
    // prompt, no status line and no monitor acquire; the button stays enabled.
    for (const std::string folder : {"", "x"}) {
        view.imageFolder = folder;
        EXPECT_FALSE(Controller().OnStart());
    }
    EXPECT_TRUE(prompt.boxes.empty());
    EXPECT_TRUE(view.statusLines.empty());
    EXPECT_EQ(monitor.acquired, 0);
    EXPECT_TRUE(view.startEnabled);
}

TEST_F(StationControllerTest, StartRefusesAMissingScriptOrNoImages) {
    // With no AP key, Start shows error T10000021, yet the working directory has already moved
    // into the image folder.
    app.WriteFile("PortSettings.ini", "[Image]\nPATH=images\n[Default]\nlanguage=/lng/English.lng\n");
    Controller();
    EXPECT_FALSE(Controller().OnStart());
    EXPECT_EQ(prompt.boxes, std::vector<std::string>{"error:T10000021"});
    EXPECT_EQ(std::filesystem::current_path(), app.Path() / "images");

    controller.reset();
    prompt.boxes.clear();
    WriteSettings(0);
    // A total of 0 shows error T10000022 after status T10000023 was set; the monitor is never
    // acquired and the button stays enabled.
    total = 0;
    EXPECT_FALSE(Controller().OnStart());
    EXPECT_EQ(prompt.boxes, std::vector<std::string>{"error:T10000022"});
    EXPECT_EQ(view.statusLines, std::vector<std::string>{"T10000023"});
    EXPECT_TRUE(view.startEnabled);
    EXPECT_EQ(monitor.acquired, 0);
}

TEST_F(StationControllerTest, AStartThatMonitors) {
    Controller();
    // Slot 0 gets error 0 and state 4, so the loop at the end shows that OnStart sets every slot
    // back to state 0 and error 1.
    station.SlotAt(0).OnJobError(0);
    station.SlotAt(0).OnJobState(4);
    ASSERT_TRUE(Controller().OnStart());
    EXPECT_EQ(view.statusLines, (std::vector<std::string>{"T10000023", "T10000025"}));
    EXPECT_EQ(station.TotalBytes(), 1000);
    EXPECT_EQ(view.infoLine.rfind("INFO:    <>   ", 0), 0u) << view.infoLine;
    EXPECT_FALSE(view.startEnabled);
    // The monitor receives port number 1, 115200 baud and port kind 0, and
    // CallbackTable::OnNewDeviceDetected is registered as its handler.
    EXPECT_EQ(monitor.lastSetting.portNumber, 1);
    EXPECT_EQ(monitor.lastSetting.baudRate, 115200u);
    EXPECT_EQ(monitor.lastSetting.portKind, 0);
    EXPECT_EQ(monitor.handler, &CallbackTable::OnNewDeviceDetected);
    EXPECT_TRUE(view.timerStarted);
    EXPECT_EQ(view.clearedEdits.size(), 9u);
    for (int slot = 0; slot < Station::kSlotCount; ++slot) {
        EXPECT_EQ(station.SlotAt(slot).State(), 0);
        EXPECT_EQ(station.SlotAt(slot).LastError(), 1);
    }
}

TEST_F(StationControllerTest, ADeviceManagerThatThrowsIsShownAndLogged) {
    Controller();
    // Acquire throws a PortException with this code. The box shows the code as a signed int plus
    // the message, the button stays disabled and no handler is registered.
    monitor.throwCode = 0x84260001;
    EXPECT_FALSE(Controller().OnStart());
    EXPECT_EQ(prompt.boxes,
              std::vector<std::string>{std::string("error:T10000026") +
                                       "!\r\nError Code = " + std::to_string(int(0x84260001)) +
                                       ". Error Message: [PortNA]DM->Failed to GetWinusbList!"});
    EXPECT_FALSE(view.startEnabled) << "the button stays disabled";
    EXPECT_FALSE(view.timerStarted);
    EXPECT_EQ(monitor.handler, nullptr);
    // "Configuration" tries "Start" again.
    monitor.throwCode = 0;
    // BeginConfiguration acquires the monitor a second time and enters configuration mode;
    // EndConfiguration(false) leaves that mode, returns false, and monitoring is then on.
    Controller().BeginConfiguration();
    EXPECT_EQ(monitor.acquired, 2);
    EXPECT_TRUE(station.ConfigurationMode());
    EXPECT_FALSE(Controller().EndConfiguration(false));
    EXPECT_FALSE(station.ConfigurationMode());
    EXPECT_TRUE(Controller().Monitoring());
}

TEST_F(StationControllerTest, TheRestartComesAfterTheShutdown) {
    Controller();
    ASSERT_TRUE(Controller().OnStart());
    Controller().BeginConfiguration();
    WriteSettings(0);
    // EndConfiguration(true) after the settings were rewritten returns true and requests a
    // restart, but nothing is launched until RestartIfRequested.
    EXPECT_TRUE(Controller().EndConfiguration(true));
    EXPECT_TRUE(launcher.started.empty()) << "started before this process ended";
    // The hook runs inside Start and checks that by then the monitor was registered, unregistered
    // and released and the logger is gone.
    launcher.onStart = [this] {
        EXPECT_EQ(monitor.steps, (std::vector<std::string>{"register", "unregister", "release"}));
        EXPECT_EQ(station.Logger(), nullptr);
    };
    Controller().Shutdown();
    EXPECT_TRUE(Controller().RestartIfRequested());
    EXPECT_EQ(launcher.started, std::vector<std::string>{app.Path().string() + "/ostmark"});
    // The restart launches "ostmark" from the program folder once; a second call returns false.
    EXPECT_FALSE(Controller().RestartIfRequested()) << "once only";
}

TEST_F(StationControllerTest, ShutdownEndsNineJobsMidTransfer) {
    // Shortens timeouts and time so Shutdown fits within the 10 second bound; the divisor is set
    // back to 1 at the end.
    vrdn::platform::testing::SetTimeoutDivisor(100);
    context.time = TimeScale(100);
    // The fake stage is told to block at "FileEx"; the wait loop below holds until nine jobs are
    // blocked there.
    stage.blocking = "FileEx";
    std::string ports;
    for (int slot = 1; slot <= 9; ++slot) {
        ports += "[DIAG" + std::to_string(slot) + "]\nPORT=" + std::to_string(20 + slot) + "\n";
    }
    WriteSettings(0, ports);
    Controller();
    ASSERT_TRUE(Controller().OnStart());
    for (int slot = 0; slot < 9; ++slot) {
        int word = 0x301;
        station.SlotAt(slot).OnJobState(6);
        // Calls the registered handler directly with word 0x301 on each slot's port, 21 to 29,
        // after putting the slot in state 6.
        monitor.handler(nullptr, 21 + slot, &word, false);
    }
    while (stage.blocked.load() < 9) {
        vrdn::platform::SleepMs(1);
    }
    const uint32_t begun = vrdn::platform::TickCount32();
    // Shutdown must end the nine blocked jobs in time, release all nine loaders, clear every job
    // and finish with the monitor's release.
    Controller().Shutdown();
    EXPECT_LT(vrdn::platform::TickCount32() - begun, 10000u);
    EXPECT_EQ(loaders.ReleasedCount(), 9u);
    for (int slot = 0; slot < Station::kSlotCount; ++slot) {
        EXPECT_EQ(station.Jobs().Job(slot), nullptr);
    }
    EXPECT_EQ(monitor.steps.back(), "release");
    // Late events after closing change nothing.
    int word = 0x200;
    // After Shutdown, event 0x200 on port 21 leaves slot 0 in Working.
    CallbackTable::OnNewDeviceDetected(nullptr, 21, &word, false);
    EXPECT_EQ(station.SlotAt(0).State(), PortState::Working);
    vrdn::platform::testing::SetTimeoutDivisor(1);
}

} // namespace
} // namespace tarrowin
