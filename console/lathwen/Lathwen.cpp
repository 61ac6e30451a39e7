/*
 * Asks the Carvolt library which port the phone is on, then opens that port at the 921k speed code
 * and sends a USB download or calibration mode command. The single argument chooses the mode.
 * Lookup failures print the specific cause and then a general no-phone message. Every failure
 * after the argument count check returns kFailed.
 */
#include <cstdio>

#include "console/CarvoltBinding.h"
#include "console/Programs.h"
#include "sorvind/ComPort.h"
#include "sorvind/SpeedCodes.h"
#include "sorvind/usb/UsbService.h"

namespace vrdn::console {

namespace {
constexpr int kArgumentCount = 2;
// The exit code for every failure after the argument count check.
constexpr int kFailed = -1;

// The record of the port Carvolt names; false after printing why not.
bool FindPhone(ComPortRecord &record) {
    const CarvoltAnswer answer = FindPhonePort();
    // Whatever went wrong, the operator is also told that no phone was found.
    switch (answer.status) {
    case CarvoltAnswer::Status::LibraryMissing:
        std::printf("\nError, Failed to load carvolt");
        break;
    case CarvoltAnswer::Status::FunctionMissing:
        std::printf("\nmyPortEnumFunc is null");
        break;
    case CarvoltAnswer::Status::NoPort:
    case CarvoltAnswer::Status::Found:
        break;
    }
    if (answer.status != CarvoltAnswer::Status::Found) {
        std::printf("\nError, USB to Serial driver is not loaded, check to make sure the target is in USB "
                    "download mode, Exit.");
        return false;
    }
    // The name is built from the reported number, so port 7 gives 'com7', and snprintf keeps it
    // within the record's field.
    std::snprintf(record.portName, sizeof(record.portName), "com%d", answer.port);
    record.speedCode = sorvind::kSpeed921k;
    return true;
}
} // namespace

int RunLathwen(int argc, char **argv) {
    if (argc != kArgumentCount) {
        std::printf("\nInvalid command argument.");
        return 0;
    }
    ComPortRecord record{};
    if (!FindPhone(record)) {
        return kFailed;
    }
    bool calibration = false;
    // Prefix match with case: 'dlx' selects download and 'calib' selects calibration.
    if (BeginsWith(argv[1], "dl")) {
        std::printf("\nEntering USB download mode .. ");
    } else if (BeginsWith(argv[1], "cal")) {
        std::printf("\nEntering calibration mode .. ");
        calibration = true;
    } else {
        std::printf("\nError, invalid mode parameter");
        return kFailed;
    }
    std::fflush(stdout);
    if (sorvind::TOOL_OpenSerialPort(&record) != 0) {
        std::printf("\nError, Unable to open the COM Port %s", record.portName);
        return kFailed;
    }
    // 1 asks for calibration mode, 0 for USB download.
    const int result = sorvind::SendModeCommand(&record, calibration ? 1 : 0);
    std::printf(result == 0 ? "\nsuccess." : "\nFailed.");
    // The port is closed whether or not the command succeeded.
    sorvind::TOOL_CloseSerialPort(&record);
    return result == 0 ? 0 : kFailed;
}

} // namespace vrdn::console
