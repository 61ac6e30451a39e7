/*
 * Runs the real demo once under a Qt application, with nine simulated phones on ports counted from
 * kFirstPort. The environment variables point the COM folder, state folder and program ini into a
 * temporary root, and a sample image set is built there. A helper thread plugs the phones in only
 * once RunDemo has written its start file. The test then expects the demo to have started and
 * finished all nine slots. It also expects one "done" line per slot, a saved screenshot, and no
 * protocol violations on any phone.
 */
#include <QApplication>
#include <gtest/gtest.h>

#include "StationRig.h"
#include "kestrant/IJobEventSink.h"
#include "stationdemo/StationDemo.h"
#include "tarrowin/TextIds.h"
#include "vrdn/testing/TempDir.h"

namespace vrdn::stationdemo {
namespace {

// Once through the offscreen main dialog: its queued sink carries every
// report of nine phones.
TEST(DialogEndToEnd, NinePhonesThroughTheDialog) {
    vrdn::testing::TempDir root;
    vrdn::testing::ScopedEnv comEnv("VRDN_COM_DIR", (root / "com").string());
    vrdn::testing::ScopedEnv stateEnv("VRDN_STATE_DIR", (root / "state").string());
    vrdn::testing::ScopedEnv iniEnv("VRDN_PROGRAM_INI", (root / "program.ini").string());
    vrdn::testing::ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
    std::filesystem::create_directories(root / "com");
    std::filesystem::create_directories(root / "state");
    SampleOptions options;
    options.root = root / "sample";
    options.languageFile = TARROWIN_LANGUAGE_FILE;
    const SampleImageSet sample = MakeSampleImageSet(options);

    std::vector<std::unique_ptr<phonesim::OrchestratorPhone>> phones;
    for (int slot = 0; slot < 9; ++slot) {
        phonesim::OrchestratorSettings settings;
        settings.comDir = root / "com";
        settings.port = SampleOptions::kFirstPort + slot;
        // Each phone starts with the sample's parameter bytes at paramAddress, the same content
        // the station rig seeds.
        settings.flashContent.push_back({sample.paramAddress, sample.paramBytes});
        phones.push_back(std::make_unique<phonesim::OrchestratorPhone>(settings));
    }
    // The phones plug in when the demo writes its start file.
    std::atomic<bool> stop{false};
    // The thread polls every 10 ms. Setting stop ends the loop without the start file, and the
    // phones are then plugged in anyway, so the join below always returns.
    std::thread plugger([&] {
        while (!stop && !std::filesystem::exists(root / "start")) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        for (auto &phone : phones) {
            phone->PlugIn();
        }
    });
    int argc = 1;
    // QApplication keeps a reference to argc and uses argv, so both must outlive the application
    // object.
    char name[] = "stationdemo_tests";
    char *argv[] = {name, nullptr};
    QApplication application(argc, argv);
    DemoOptions demo;
    demo.programFolder = sample.programFolder;
    demo.startFile = root / "start";
    demo.grab = root / "station.png";
    // A 240 s limit bounds the demo run. The result reports whether every slot finished inside it.
    demo.limit = std::chrono::seconds(240);
    const DemoResult result = RunDemo(demo);
    stop = true;
    plugger.join();
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.allDone);
    for (int slot = 0; slot < 9; ++slot) {
        // The expected ports start at 11, so slot 0 reads "DIAG1 COM11: done".
        EXPECT_EQ(result.lines[slot],
                  "DIAG" + std::to_string(slot + 1) + " COM" + std::to_string(11 + slot) + ": done");
    }
    EXPECT_TRUE(std::filesystem::exists(root / "station.png"));
    for (auto &phone : phones) {
        phone->Stop();
        EXPECT_TRUE(phone->Violations().empty());
    }
    // Moves the working directory out of the temporary root before TempDir removes it.
    std::filesystem::current_path("/");
}

} // namespace
} // namespace vrdn::stationdemo
