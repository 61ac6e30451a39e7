#pragma once
// The main dialog's behaviour without its widgets: start-up, "Start", the
// configuration round, shutdown and the restart under the second name.

#include <functional>
#include <memory>
#include <string>

#include "kestrant/ICaptionWindow.h"
#include "tarrowin/DeviceMonitor.h"
#include "tarrowin/JobStarter.h"
#include "tarrowin/Launcher.h"
#include "tarrowin/MainView.h"
#include "tarrowin/Prompt.h"
#include "tarrowin/Station.h"

namespace tarrowin {

class StationController {
public:
    static constexpr const char *kCaption = "Veradyne Ostmark V1.4.5.0";
    static constexpr const char *kLoggerName = "logger.Kestrant";
    static constexpr uint32_t kConfigurationPauseMs = 100;
    // How long shutdown waits for jobs beyond their stop.
    static constexpr uint32_t kShutdownJobWaitMs = 60000;

    using TotalSize = std::function<int64_t(ImageInfo &)>;

    struct Parts {
        IMainView *view = nullptr;
        IPrompt *prompt = nullptr;
        IDeviceMonitor *monitor = nullptr;
        ILauncher *launcher = nullptr;
        TotalSize totalSize; // default: the loader library's image preparation
    };

    StationController(Station &station, Parts parts);
    ~StationController();

    // Start-up up to the logger and its banners; captions go to window.
    void Startup(const std::string &programFolder, ICaptionWindow &window);
    // "Start"; true once monitoring.
    bool OnStart();
    // Before the configuration dialog runs: monitoring first, then
    // configuration mode.
    void BeginConfiguration();
    // After it: with OK the settings are read again and the restart is
    // remembered; true when the main dialog is to close.
    bool EndConfiguration(bool ok);
    // The shutdown order; the restart, if asked for, comes after it.
    void Shutdown();
    // Starts the second name when the configuration asked for it.
    bool RestartIfRequested();

    bool Monitoring() const { return monitoring_; }
    int LogLevel() const { return logLevel_; }
    const std::string &LogFilePath() const { return logFile_; }
    bool RestartRequested() const { return restart_; }

private:
    // Reads the settings file into the station, the log level and the folder line.
    void ReadSettings();
    void CreateLogger();
    void UpdateInfoLine();
    std::string Text(uint64_t key) const;

    Station &station_;
    StationContext &context_;
    Parts parts_;
    std::string logFile_;
    int logLevel_ = 0;
    bool ownsLogger_ = true;
    bool monitoring_ = false;
    bool restart_ = false;
    bool shutDown_ = false;
};

} // namespace tarrowin
