/*
 * Parses the option into a mode, finds the phone's serial port through a dynamic library's port
 * enumeration, opens that port, reads the flash device information and the partition table, runs
 * the menu or a script, then writes the table back and closes the port. One PartitionTable is
 * shared by every mode, and PartitionOperations is built over that same table and port, so every
 * change lands in the table that is unloaded at the end. A failed device-info read closes the port
 * and ends at once. A failed table load is only reported, so the chosen mode still runs. The exit
 * is 0 on success and -1 on any failure.
 */
#include "Ambrosk.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "ConsoleInput.h"
#include "InteractiveMenu.h"
#include "PartitionOperations.h"
#include "PartitionTable.h"
#include "TableLeftovers.h"
#include "TextScriptRunner.h"
#include "XmlScriptRunner.h"
#include "console/ProgressCallback.h"
#include "sorvind/ComPort.h"
#include "sorvind/SpeedCodes.h"
#include "vrdn/platform/dynlib.h"
#include "vrdn/platform/file.h"

namespace vrdn::ambrosk {

namespace {
// The exit code of every failure; RunAmbrosk also folds any non-zero mode result into it.
constexpr int kFailed = -1;
constexpr const char *kVersion = "1.0.1.5";
constexpr const char *kUsage =
    "Usage: ambrosk <option>\n\noption:\n  -i                  start the utility in "
    "interactive mode\n  -b script_file      start batch processing specified in "
    "script_file\n  -h                  display this help info\n";

enum class Mode { Interactive, TextScript, XmlScript };

// The version line goes to standard output and the option list to standard error, with a flush
// between them so the two come out in order on a shared console. It always gives the failure code,
// also for -h.
int Usage() {
    std::printf("\nVeradyne PC flashing utility for Android platform version %s", kVersion);
    std::fflush(stdout);
    std::fputs(kUsage, stderr);
    return kFailed;
}

// A script is XML when the extension of its final path component begins
// with ".xml" (case counts).
bool IsXmlScript(const std::string &path) {
    // Example: "dir.v2/run.xml" has its last dot behind its last slash and ".xml" there, so it is
    // XML; "scripts.xml/run" has its dot before the slash and is a text script; ".xm" compares a
    // shorter tail and fails.
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
           path.compare(dot, 4, ".xml") == 0;
}

// The record of the phone's port as Carvolt names it; false after printing
// why there is none.
bool FindPhone(ComPortRecord &port) {
    using PortEnumerationFunction = int (*)(int *);
    int error = 0;
    int number = 0;
    bool found = false;
    // error receives the load failure code that the else branch prints.
    if (const auto carvolt = platform::DynamicLibrary::OpenOwn("carvolt.dll", &error)) {
        const auto enumerate = reinterpret_cast<PortEnumerationFunction>(carvolt->Symbol("PortEnumeration"));
        if (enumerate == nullptr) {
            std::printf("\nmyPortEnumFunc is null");
        } else if (enumerate(&number) != 0) {
            std::snprintf(port.portName, sizeof port.portName, "com%d", number);
            // The speed code is fixed at 921k for every phone found this way.
            port.speedCode = sorvind::kSpeed921k;
            found = true;
        }
    } else {
        std::printf("\nError, Failed to load carvolt with error code = %d", error);
    }
    // Each path that did not set the port name ends with this driver hint, also after the library
    // or symbol message already printed.
    if (!found) {
        std::printf(
            "\nError, USB to Serial driver is not loaded, check to make sure the target is in USB download "
            "mode, Exit.");
    }
    return found;
}

using vrdn::platform::FileCloser;

// The unique_ptr takes the file once its length is known, so the empty-file return and the run
// both close it. The runner gets the open file and its length.
int RunTextScript(const char *path, PartitionTable &table, PartitionOperations &operations) {
    std::FILE *opened = std::fopen(path, "r");
    if (opened == nullptr) {
        std::printf("\nprocessScriptFile: Error, failed to open file %s", path);
        return kFailed;
    }
    const uint64_t length = TableLeftovers::FileLength(opened);
    const std::unique_ptr<std::FILE, FileCloser> script(opened);
    if (length == 0) {
        std::printf("\nprocessScriptFile: Error, Script file %s is empty!", path);
        return kFailed;
    }
    TextScriptRunner runner(table, operations);
    // The runner's result, kReadError included, goes back unchanged so RunAmbrosk can tell a read
    // error apart.
    return runner.Run(script.get(), static_cast<int64_t>(length));
}

// The work on the open port; TextScriptRunner::kReadError ends at once.
int RunMode(Mode mode, const char *script, ComPortRecord &port, PartitionTable &table) {
    // Built once for all modes with the port opened by RunAmbrosk, so the menu and both script
    // runners drive the same port and table.
    PartitionOperations operations(table, &port, console::progressCallback);
    switch (mode) {
    case Mode::Interactive: {
        ConsoleInput input;
        InteractiveMenu menu(table, operations, &port, console::progressCallback, input);
        return menu.Run();
    }
    case Mode::XmlScript: {
        XmlScriptRunner runner(table, operations);
        // Any non-zero XML result becomes kFailed.
        return runner.runXmlScript(script) == 0 ? 0 : kFailed;
    }
    // Text scripts leave the switch and run in the call below it.
    case Mode::TextScript:
        break;
    }
    return RunTextScript(script, table, operations);
}
} // namespace

int RunAmbrosk(int argc, char **argv) {
    // strncmp over 2 characters checks only a prefix, so "-help" counts as -h, "-bx" as -b and
    // "-ix" as -i. No argument at all also prints the usage.
    if (argc < 2 || std::strncmp(argv[1], "-h", 2) == 0) {
        return Usage();
    }
    Mode mode = Mode::Interactive;
    const char *script = nullptr;
    if (std::strncmp(argv[1], "-b", 2) == 0) {
        if (argc < 3) {
            std::printf("\nError, script file is missing.");
            return kFailed;
        }
        script = argv[2];
        // The script's extension alone picks the runner; see IsXmlScript.
        mode = IsXmlScript(script) ? Mode::XmlScript : Mode::TextScript;
    } else if (std::strncmp(argv[1], "-i", 2) != 0) {
        std::printf("\nError, Invalid option. please type -h option for help.");
        return kFailed;
    }
    // Zero-initialised so the port name stays empty until FindPhone writes it.
    ComPortRecord port{};
    if (!FindPhone(port)) {
        return kFailed;
    }
    if (sorvind::TOOL_OpenSerialPort(&port) != 0) {
        std::printf("\nError, Unable to open the COM Port %s", port.portName);
        return kFailed;
    }
    PartitionTable table;
    // The port is open from here on, so this failure closes it before returning.
    if (table.readFlashDeviceInfo(&port) != 0) {
        sorvind::TOOL_CloseSerialPort(&port);
        return kFailed;
    }
    // A table that fails to load is only reported; the mode still runs.
    if (table.receivePartitionTable(&port, console::progressCallback) != 0) {
        std::printf("\nError, Load partition table failed.");
    }
    int result = RunMode(mode, script, port, table);
    // A read error of the text script returns without writing the table back, so the device keeps
    // the table it had.
    if (result == TextScriptRunner::kReadError) {
        sorvind::TOOL_CloseSerialPort(&port);
        return kFailed;
    }
    // Runs after every other mode result, failed ones too, so changes made before a later failure
    // are still written; a failed write turns the exit into -1.
    if (table.unloadPartitionTable(&port, console::progressCallback) != 0) {
        std::printf("\nError, failed to write partition table back to device.");
        result = kFailed;
    }
    sorvind::TOOL_CloseSerialPort(&port);
    std::fflush(stdout);
    return result == 0 ? 0 : kFailed;
}

} // namespace vrdn::ambrosk
