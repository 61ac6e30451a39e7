/*
 * Controls the station's life from the main window. Startup stores the program folder and reads
 * the settings, the caption language and a new log file. OnStart checks the image folder, script
 * and total image size, then takes the device monitor, resets every slot and registers the device
 * callback. Configuration mode pauses normal handling, and a confirmed configuration rereads the
 * settings and asks for a restart. Shutdown runs once: it stops the station, the monitor, the jobs
 * and the loaders in order. RestartIfRequested then starts the restart program.
 */
#include "tarrowin/StationController.h"

#include <cstdio>
#include <filesystem>

#include "halvex/PortException.h"
#include "kestrant/IUserNotifier.h"
#include "kestrant/ImagePath.h"
#include "kestrant/LoaderManager.h"
#include "ostrel/LogManager.h"
#include "tarrowin/CallbackTable.h"
#include "tarrowin/CellText.h"
#include "tarrowin/InfoLine.h"
#include "tarrowin/PartitionStage.h"
#include "tarrowin/Settings.h"
#include "tarrowin/StationLog.h"
#include "tarrowin/TextIds.h"
#include "vrdn/platform/clock.h"

namespace tarrowin {

namespace {
constexpr size_t kMinimumFolderText = 2;
constexpr size_t kBoxTextSize = 1024;
} // namespace

// Without an injected size function, the total comes from
// FlashDeviceStage::CalculateTotalImageSize.
StationController::StationController(Station &station, Parts parts)
    : station_(station), context_(station.Context()), parts_(std::move(parts)) {
    if (!parts_.totalSize) {
        parts_.totalSize = &FlashDeviceStage::CalculateTotalImageSize;
    }
}

// shutDown_ makes this call harmless after an explicit Shutdown.
StationController::~StationController() { Shutdown(); }

std::string StationController::Text(uint64_t key) const { return TextOf(station_.MainTable(), key); }

void StationController::Startup(const std::string &programFolder, ICaptionWindow &window) {
    context_.programFolder = programFolder;
    // The loader library's copy of the program folder.
    ImageInfo::sAppPath = programFolder;
    if (context_.notifier) {
        SetUserNotifier(context_.notifier);
    }
    // Settings are read before the caption and the logger because the language and logLevel_ they
    // use come from them.
    ReadSettings();
    // The language setting is joined directly: it starts with "/lng/".
    station_.MainTable().LoadCaption(programFolder + station_.Images().GetLanguage());
    station_.MainTable().SetWindowCaption(window);
    CreateLogger();
}

void StationController::ReadSettings() {
    const StartupSettings settings = LoadSettings(station_);
    logLevel_ = settings.logLevel;
    parts_.view->SetImageFolderText(settings.imageFolder);
}

void StationController::CreateLogger() {
    const vrdn::platform::WallTime now = vrdn::platform::Now();
    const struct tm local = vrdn::platform::LocalTime(now.seconds);
    char name[64];
    // tm_mon counts from 0, hence + 1. Each field takes two digits, so the name fits easily in 64
    // bytes.
    std::snprintf(name, sizeof name, "Ostm_%02d%02d_%02d%02d%02d.log", local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    logFile_ = context_.programFolder + "/" + name;
    std::error_code error;
    // A log file of the same name is deleted first. The error_code form does not throw when the
    // file is missing or cannot be removed.
    std::filesystem::remove(logFile_, error);

    ILogger *logger = LogManager::GetLogger(kLoggerName);
    context_.logger.store(logger);
    // The logger may be null. StationLog then writes nothing, so the lines below are safe to call
    // anyway.
    if (logger) {
        logger->AddHandler(LogHandlerKind::File, false, logLevel_, logFile_.c_str(), 0, 0);
    }
    StationLog(
        logger, Severity::Info, __LINE__,
        "======================Veradyne Quorlane Logger (Level = %d)======================", logLevel_);
    const std::string version = AppInfo::GetWinVer();
    StationLog(logger, Severity::Info, __LINE__, "WindowsVer: %s.  AppVer: %s\n", version.c_str(), kCaption);
}

void StationController::UpdateInfoLine() {
    parts_.view->SetInfoLine(
        BuildInfoLine(parts_.view->InfoLineText(), station_.Images(), station_.MainTable()));
}

bool StationController::OnStart() {
    IMainView &view = *parts_.view;
    const std::string folder = view.ImageFolderText();
    // A folder text of fewer than two characters refuses the start without any message.
    if (folder.size() < kMinimumFolderText) {
        return false;
    }
    ImagePath::SetCurrectDirectory(folder);
    if (station_.Images().GetApXmlScriptSize() == 0) {
        parts_.prompt->Error(Text(text::kNoScript));
        return false;
    }
    view.SetStatusLine(Text(text::kComputingSize));
    const int64_t total = parts_.totalSize(station_.Images());
    // A total of zero or less stops here, before the monitor is taken, so no device events can
    // arrive.
    if (total <= 0) {
        parts_.prompt->Error(Text(text::kNoImages));
        return false;
    }
    view.SetStatusLine(Text(text::kSizeKnown));
    station_.SetTotalBytes(total);
    UpdateInfoLine();
    ILogger *logger = station_.Logger();
    StationLog(logger, Severity::Info, __LINE__, "=================Start Monitoring================");
    view.DisableStart();

    // A PortException is only shown to the user. Whether monitoring can go on is decided by Held()
    // below, which also catches a failed Acquire that threw nothing.
    try {
        Port::PortSetting setting = station_.Jobs().PortSetting();
        parts_.monitor->Acquire(setting, logger);
    } catch (const PortException &error) {
        char box[kBoxTextSize];
        std::snprintf(box, sizeof box, "%s!\r\nError Code = %d. Error Message: %s",
                      Text(text::kNoDeviceManager).c_str(), error.GetErrorCode(), error.GetErrorMessage());
        parts_.prompt->Error(box);
    }
    if (!parts_.monitor->Held()) {
        StationLog(logger, Severity::Error, __LINE__, "Failed to get the handle to the device manager");
        return false;
    }
    // Slots are reset before the callback is registered, so the first events see Idle slots with
    // percent 0 and last error 1.
    for (int slot = 0; slot < Station::kSlotCount; ++slot) {
        station_.SlotAt(slot).ResetForStart();
        view.ClearSlotEdit(slot);
    }
    station_.BindCallbacks();
    parts_.monitor->Register(&CallbackTable::OnNewDeviceDetected);
    view.StartRepaintTimer();
    monitoring_ = true;
    return true;
}

// Monitoring is started if it is not held. Configuration mode is still set after the pause even
// when OnStart fails.
void StationController::BeginConfiguration() {
    if (!parts_.monitor->Held()) {
        OnStart();
    }
    vrdn::platform::SleepMs(kConfigurationPauseMs);
    station_.SetConfigurationMode(true);
}

// Only a confirmed configuration rereads the settings and requests a restart; both cases leave
// configuration mode.
bool StationController::EndConfiguration(bool ok) {
    if (ok) {
        ReadSettings();
        // Started as this process's last act, once its shutdown is over.
        restart_ = true;
    }
    station_.SetConfigurationMode(false);
    return ok;
}

// The callback is unregistered before jobs are stopped, and the monitor is released after. Loaders
// are released only when every job ended within the wait.
void StationController::Shutdown() {
    if (shutDown_) {
        return;
    }
    shutDown_ = true;
    station_.Close();
    if (parts_.monitor->Held()) {
        parts_.monitor->Unregister();
    }
    const bool allEnded = station_.Jobs().StopAllJobs(context_.time.Ms(kShutdownJobWaitMs));
    if (parts_.monitor->Held()) {
        parts_.monitor->Release();
    }
    if (allEnded) {
        LoaderManager::ReleaseAllLoaders();
    } else {
        // A thread that still runs keeps its loader; the process ends anyway.
        StationLog(station_.Logger(), Severity::Error, __LINE__,
                   "[PortNA]Tarrowin->A job did not end; its loader is left to the process's end.");
    }
    if (ownsLogger_) {
        if (ILogger *logger = context_.logger.exchange(nullptr)) {
            LogManager::ReleaseLogger(logger);
        }
    }
    if (context_.notifier) {
        SetUserNotifier(nullptr);
    }
}

// Works only once: the flag is cleared before the launcher is asked, and without a launcher
// nothing is started.
bool StationController::RestartIfRequested() {
    if (!restart_ || !parts_.launcher) {
        return false;
    }
    restart_ = false;
    return parts_.launcher->Start(context_.programFolder + "/" + kRestartProgram);
}

} // namespace tarrowin
