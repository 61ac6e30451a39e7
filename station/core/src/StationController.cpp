#include "tarrowin/StationController.h"

#include <cstdio>
#include <filesystem>

#include "halvex/PortException.h"
#include "kestrant/ImagePath.h"
#include "kestrant/LoaderManager.h"
#include "ostrel/LogManager.h"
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
constexpr int kAfterStartError = 1;
} // namespace

StationController::StationController(StationState &station, Parts parts)
    : station_(station), parts_(std::move(parts)), starter_(station), handler_(station, starter_) {
    if (!parts_.totalSize) {
        parts_.totalSize = &FlashDeviceStage::CalculateTotalImageSize;
    }
}

StationController::~StationController() { Shutdown(); }

std::string StationController::Text(uint64_t key) const { return TextOf(station_.mainTable, key); }

void StationController::Startup(const std::string &programFolder, ICaptionWindow &window) {
    programFolder_ = programFolder;
    ImageInfo::sAppPath = programFolder;
    ReadSettings();
    // The language setting is joined directly: it starts with "/lng/".
    station_.mainTable.LoadCaption(ImageInfo::sAppPath + station_.images.GetLanguage());
    station_.mainTable.SetWindowCaption(window);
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
    std::snprintf(name, sizeof name, "Ostm_%02d%02d_%02d%02d%02d.log", local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    logFile_ = ImageInfo::sAppPath + "/" + name;
    std::error_code error;
    std::filesystem::remove(logFile_, error);

    ILogger *logger = LogManager::GetLogger(kLoggerName);
    station_.logger.store(logger);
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
    parts_.view->SetInfoLine(BuildInfoLine(parts_.view->InfoLineText(), station_.images, station_.mainTable));
}

bool StationController::OnStart() {
    IMainView &view = *parts_.view;
    const std::string folder = view.ImageFolderText();
    if (folder.size() < kMinimumFolderText) {
        return false;
    }
    ImagePath::SetCurrectDirectory(folder);
    if (station_.images.GetApXmlScriptSize() == 0) {
        parts_.prompt->Error(Text(text::kNoScript));
        return false;
    }
    view.SetStatusLine(Text(text::kComputingSize));
    const int64_t total = parts_.totalSize(station_.images);
    if (total <= 0) {
        parts_.prompt->Error(Text(text::kNoImages));
        return false;
    }
    view.SetStatusLine(Text(text::kSizeKnown));
    station_.totalBytes.store(total);
    UpdateInfoLine();
    ILogger *logger = station_.Logger();
    StationLog(logger, Severity::Info, __LINE__, "=================Start Monitoring================");
    view.DisableStart();

    try {
        Port::PortSetting setting;
        {
            std::lock_guard<std::mutex> lock(station_.mutex);
            setting = station_.portSetting;
        }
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
    for (int slot = 0; slot < StationState::kSlotCount; ++slot) {
        SlotRecord &record = station_.slots[slot];
        record.SetState(PortState::Idle);
        record.percent.store(0, kSlotOrder);
        view.ClearSlotEdit(slot);
        record.lastError.store(kAfterStartError, kSlotOrder);
    }
    parts_.monitor->Register(&tarrowin::OnNewDeviceDetected);
    view.StartRepaintTimer();
    monitoring_ = true;
    return true;
}

void StationController::BeginConfiguration() {
    if (!parts_.monitor->Held()) {
        OnStart();
    }
    vrdn::platform::SleepMs(kConfigurationPauseMs);
    station_.configurationMode.store(true);
}

bool StationController::EndConfiguration(bool ok) {
    if (ok) {
        ReadSettings();
        // Started as this process's last act, once its shutdown is over.
        restart_ = true;
    }
    station_.configurationMode.store(false);
    return ok;
}

void StationController::Shutdown() {
    if (shutDown_) {
        return;
    }
    shutDown_ = true;
    {
        std::lock_guard<std::mutex> lock(station_.mutex);
        station_.closing.store(true);
    }
    if (parts_.monitor->Held()) {
        parts_.monitor->Unregister();
    }
    bool allEnded = false;
    {
        std::lock_guard<std::mutex> lock(station_.mutex);
        allEnded = JobStarter::StopAllJobs(station_, vrdn::platform::ScaledMs(kShutdownJobWaitMs));
    }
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
        if (ILogger *logger = station_.logger.exchange(nullptr)) {
            LogManager::ReleaseLogger(logger);
        }
    }
}

bool StationController::RestartIfRequested() {
    if (!restart_ || !parts_.launcher) {
        return false;
    }
    restart_ = false;
    return parts_.launcher->Start(programFolder_ + "/" + kRestartProgram);
}

} // namespace tarrowin
