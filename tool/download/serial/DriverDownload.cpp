// The flash driver download (with the speed the next downloads run at) and
// the plain driver download.

#include <cstdio>
#include <memory>
#include <vector>

#include "sorvind/ComPort.h"
#include "sorvind/DownloadSettings.h"
#include "sorvind/ImageFile.h"
#include "sorvind/SerialDownload.h"
#include "sorvind/SpeedCodes.h"
#include "sorvind/UpdaterTrace.h"
#include "sorvind_result.h"
#include "vrdn/platform/clock.h"
#include "vrdn/platform/file.h"

namespace sorvind {

namespace {

constexpr uint32_t kPcCardSettleMs = 2000;
constexpr uint32_t kAfterDriverMs = 250;
constexpr const char *kDriverFailure = "Flash driver download error: Closing ComPort\n";

using vrdn::platform::FileCloser;

// The whole driver file; 201 when it cannot be opened, 205 when it is empty
// or cannot be read, 209 for 4 GiB or more (no 32-bit length holds it).
int LoadDriver(const char *path, std::vector<uint8_t> *driver) {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path, "rb"));
    if (!file) {
        return TOOL_RESULT_FILE_OPEN_ERROR;
    }
    const uint64_t length = GetStreamLength(file.get());
    if (length > 0xFFFFFFFFu) {
        return TOOL_RESULT_INVALID_VALUE;
    }
    if (length == 0) {
        return TOOL_RESULT_INTERNAL_ERROR;
    }
    driver->resize(length);
    if (std::fread(driver->data(), 1, driver->size(), file.get()) != driver->size()) {
        return TOOL_RESULT_INTERNAL_ERROR;
    }
    return TOOL_RESULT_OK;
}

// Port ready for the driver: in PC-card mode the open port, settled and
// purged (the wanted code 0x93); otherwise opened at 115200 after the code
// check (the wanted code the record's).
int PreparePort(ComPortRecord *record, bool (*allowed)(uint8_t), uint8_t *wanted) {
    if (Settings().pcCardMode && IsComPortOpen(record)) {
        vrdn::platform::SleepMs(kPcCardSettleMs);
        UpdaterTrace(4, "Updater: PurgeComm\n");
        PurgeComPort(record);
        *wanted = kSpeed812k;
        return TOOL_RESULT_OK;
    }
    if (!allowed(record->speedCode)) {
        return TOOL_RESULT_INVALID_VALUE;
    }
    *wanted = record->speedCode;
    record->speedCode = kSpeed115k;
    return TOOL_OpenComPort(record);
}

int SendDriver(ComPortRecord *record, const std::vector<uint8_t> &driver) {
    UpdaterTrace(4, "Updater: Downloading driver image\n");
    const int result = TOOL_WriteComPortWithTimeout(
        record, driver.data(), static_cast<uint32_t>(driver.size()), ComWriteTimeoutUnits());
    if (result == TOOL_RESULT_OK) {
        vrdn::platform::SleepMs(kAfterDriverMs);
    }
    return result;
}

// Waits for the phone's 0x91 (other bytes make the result 211 and it reads
// on), sends the wanted code and expects 0x92.
int AgreeSpeed(ComPortRecord *record, uint8_t wanted) {
    int result = TOOL_RESULT_OK;
    uint8_t answer = 0;
    for (;;) {
        UpdaterTrace(4, "Updater: Waiting for FP_Speed_Req\n");
        const int read = TOOL_ReadComPortWithTimeout(record, &answer, 1, ComReadTimeoutUnits());
        if (read != TOOL_RESULT_OK) {
            return read;
        }
        if (answer == FP_Speed_Req) {
            break;
        }
        UpdaterTrace(4, "Updater: Sync Error on FP_Speed_Req\n");
        result = TOOL_RESULT_SYNCHRONIZATION_ERROR;
    }
    UpdaterTrace(4, "Updater: Received FP_Speed_Req\n");
    record->speedCode = wanted;
    result = TOOL_WriteComPortWithTimeout(record, &wanted, 1, ComWriteTimeoutUnits());
    if (result != TOOL_RESULT_OK) {
        return result;
    }
    UpdaterTrace(4, "Updater: Waiting for FP_Speed_ChgDone\n");
    result = TOOL_ReadComPortWithTimeout(record, &answer, 1, ComReadTimeoutUnits());
    if (result != TOOL_RESULT_OK) {
        return result;
    }
    if (answer != FP_Speed_ChgDone) {
        return TOOL_RESULT_SYNCHRONIZATION_ERROR;
    }
    UpdaterTrace(4, "Updater: Received FP_Speed_ChgDone\n");
    return TOOL_RESULT_OK;
}

void EndDriverDownload(ComPortRecord *record, int result) {
    if (!Settings().pcCardMode || result != TOOL_RESULT_OK) {
        if (result != TOOL_RESULT_OK) {
            std::printf("%s", kDriverFailure);
        }
        TOOL_CloseComPort(record);
    }
}

// Steps shared by both: the file, the port, the driver; then, for the flash
// driver, the speed agreement and a final pause.
int RunDriverDownload(const char *path, ComPortRecord *record, bool flashDriver) {
    UpdaterTrace(4, "Updater: Entering TOOL_DownloadFlashDriver\n");
    std::vector<uint8_t> driver;
    int result = LoadDriver(path, &driver);
    if (result != TOOL_RESULT_OK) {
        return result;
    }
    uint8_t wanted = 0;
    result = PreparePort(record, flashDriver ? IsDownloadSpeedCode : IsNegotiableSpeedCode, &wanted);
    if (result == TOOL_RESULT_OK) {
        result = SendDriver(record, driver);
    }
    if (result == TOOL_RESULT_OK && flashDriver) {
        result = AgreeSpeed(record, wanted);
    }
    EndDriverDownload(record, result);
    if (flashDriver) {
        vrdn::platform::SleepMs(kAfterDriverMs);
    }
    return result;
}

} // namespace

int TOOL_DownloadFlashDriver(const char *path, ComPortRecord *record) {
    return RunDriverDownload(path, record, true);
}

int TOOL_DownloadDriver(const char *path, ComPortRecord *record) {
    return RunDriverDownload(path, record, false);
}

} // namespace sorvind
