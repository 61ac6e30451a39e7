/*
 * Reads or writes a phone's IMEI data over USB. The first argument picks the task, then port,
 * speed and file are checked in that order. The port is opened, and the task runs only when the
 * open returns 0. The port is closed on every path past the checks, and the exit status follows
 * the open's or the task's result.
 */
#include <cstdio>
#include <cstring>

#include "console/Programs.h"
#include "sorvind/ComPort.h"
#include "sorvind/usb/UsbService.h"

namespace vrdn::console {

namespace {

constexpr int kLeastArguments = 5;
// Imvarr refuses names of 15 characters already.
constexpr size_t kLongestPortName = 14;
constexpr const char *kUsage[] = {
    "\nUsage:  Imvarr -rs|-rd|-w port buadrate file\n",
    "\n\t-rs:\t\tRead the SingleSIM IMEI data back",
    "\n\t-rd:\t\tRead the DualSIM IMEI data back",
    "\n\t-w:\t\tWrite IMEI data",
    "\n\tport:\t\tVeradyne USB to Serial COM port number",
    "\n\tbuadrate:\tBaudrate (for example 406k)",
    "\n\tfile:\tfile to store imei data\n",
};

enum class Task { ReadOneSim, ReadTwoSims, Write };

// Options match by prefix in this order, so '-rsx' is a single-SIM read and '-r' alone is invalid.
bool ReadTask(const char *option, Task &task) {
    if (option[0] == '\0') {
        std::printf("\nError, option is empty.");
        return false;
    }
    if (BeginsWith(option, "-rs")) {
        task = Task::ReadOneSim;
    } else if (BeginsWith(option, "-rd")) {
        task = Task::ReadTwoSims;
    } else if (BeginsWith(option, "-w")) {
        task = Task::Write;
    } else {
        std::printf("\nError, invalid option.");
        return false;
    }
    return true;
}

int RunTask(Task task, const char *file, ComPortRecord &record) {
    if (task == Task::Write) {
        std::printf("\nFlashing IMEI data .... ");
        std::fflush(stdout);
        return sorvind::TOOL_USBDownloadIMEIData(file, &record);
    }
    std::printf("\nReading IMEI data .... ");
    std::fflush(stdout);
    // 1 asks the upload for two SIMs' data, 0 for one.
    return sorvind::TOOL_USBUploadIMEIData(file, task == Task::ReadTwoSims ? 1 : 0, &record);
}

} // namespace

int RunImvarr(int argc, char **argv) {
    if (argc < kLeastArguments) {
        PrintBanner("IMEI data utility");
        PrintLines(kUsage);
        return 1;
    }
    // ReadTask overwrites this before any use.
    Task task = Task::Write;
    if (!ReadTask(argv[1], task)) {
        return 1;
    }
    // An over-long name gets the same message as an empty one: 14 characters pass, so
    // 'COM123456789012' (15) is refused.
    if (argv[2][0] == '\0' || std::strlen(argv[2]) > kLongestPortName) {
        std::printf("\nError, port is empty.");
        return 1;
    }
    // Names that passed the check above are copied whole.
    ComPortRecord record = MakePortRecord(argv[2], kLongestPortName, argv[3]);
    if (record.speedCode == 0) {
        std::printf("Error, Invalid baud rate\n");
        return 1;
    }
    if (argv[4][0] == '\0') {
        std::printf("Error, Invalid IMEI data file\n");
        return 1;
    }
    // A failed open skips the task, but the port is still closed and the failure becomes the
    // reported result.
    int result = sorvind::TOOL_OpenComPort(&record);
    if (result == 0) {
        result = RunTask(task, argv[4], record);
    }
    sorvind::TOOL_CloseComPort(&record);
    return FinishWithResultText(result);
}

} // namespace vrdn::console
