/*
 * Puts the phone into a mode chosen on the command line. It opens the port at 115200 and waits for
 * the heartbeat byte, unless the mode is kModeWithoutHeartbeat. It then writes the mode byte and
 * waits for the heartbeat again as confirmation. Each wait is up to five one-byte reads. A port
 * error, or a wait that sees only other bytes, closes the port and exits with 1.
 */
#include "Gastrel.h"

#include <cstdio>

#include "console/ConsoleArguments.h"
#include "console/DownloadArguments.h"
#include "legacy/LegacyComPort.h"
#include "sorvind/ComPort.h"
#include "sorvind/SpeedCodes.h"
#include "sorvind_result.h"

namespace vrdn::console {

namespace {

// The program name, port, baud and mode.
constexpr int kArgumentCount = 4;
constexpr size_t kPortNameLimit = 15;
constexpr uint8_t kHeartbeat = 0x77;
constexpr uint8_t kModeWithoutHeartbeat = 0xCA;
constexpr int kAttempts = 5;
// What the prompt tells the operator: ten seconds per read.
constexpr uint8_t kReadSeconds = 10;
constexpr uint8_t kWriteUnits = 10;

// Reads up to five bytes until the heartbeat; the attempt (1 to 5) that
// brought it, 0 after five other bytes (last holds the last), -1 when a
// read failed.
int AwaitHeartbeat(ComPortRecord *record, uint8_t &last) {
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        if (legacy::TOOL_ReadComPortWithTimeout(record, &last, 1, kReadSeconds) != TOOL_RESULT_OK) {
            std::printf("reading com port error!\n");
            return -1;
        }
        if (last == kHeartbeat) {
            return attempt;
        }
    }
    return 0;
}

// Closes the port and gives exit code 1, so every failure after the record is built ends the same
// way.
int Fail(ComPortRecord *record) {
    sorvind::TOOL_CloseComPort(record);
    return 1;
}

} // namespace

int RunGastrel(int argc, char **argv) {
    // A wrong argument count and an unreadable mode print the same usage. The mode is read as hex,
    // so '77' means 0x77.
    const std::optional<uint32_t> modeArgument = argc == kArgumentCount ? ReadHex(argv[3]) : std::nullopt;
    if (!modeArgument) {
        std::printf("\nUsage:  Gastrel port baud mode(0x77:DLMODE)");
        return 1;
    }
    ComPortRecord record = MakePortRecord(argv[1], kPortNameLimit, argv[2]);
    // The speed argument only has to be a negotiable code; its value is not used afterwards.
    if (!sorvind::IsNegotiableSpeedCode(record.speedCode)) {
        std::printf("\nInvalid baud rate\n");
        return 1;
    }
    // The heartbeat comes at 115200 whatever the speed argument says.
    record.speedCode = sorvind::kSpeed115k;
    // Only the low byte of the hex value is sent, so 0x1CA becomes 0xCA.
    const uint8_t mode = static_cast<uint8_t>(*modeArgument);
    std::printf("Desired mode=0x%x \nPlease power up MS (10 second timeout) ...\n", mode);
    std::fflush(stdout);
    if (sorvind::TOOL_OpenComPort(&record) != TOOL_RESULT_OK) {
        std::printf("open com port error!\n");
        // Fail closes the port even when the open itself failed.
        return Fail(&record);
    }
    uint8_t byte = 0;
    // With kModeWithoutHeartbeat the first wait is skipped and the mode byte goes out at once.
    if (mode != kModeWithoutHeartbeat) {
        const int attempt = AwaitHeartbeat(&record, byte);
        if (attempt < 0) {
            return Fail(&record);
        }
        if (attempt == 0) {
            std::printf("wrong target heartbeat %x\n", byte);
            return Fail(&record);
        }
        std::printf("target heartbeat received=0x%x at attempts=%x\n", byte, static_cast<unsigned>(attempt));
    }
    std::printf("Write pcg_cmd=%x\n", mode);
    if (sorvind::TOOL_WriteComPortWithTimeout(&record, &mode, 1, kWriteUnits) != TOOL_RESULT_OK) {
        std::printf("writing com port error!\n");
        return Fail(&record);
    }
    // The same wait serves as confirmation: after the mode byte the phone must send the heartbeat
    // within five bytes, or the last byte seen is printed as a failure.
    const int attempt = AwaitHeartbeat(&record, byte);
    if (attempt < 0) {
        return Fail(&record);
    }
    if (attempt == 0) {
        std::printf("Can not get response from the target!!!! %x\n", byte);
        return Fail(&record);
    }
    std::printf("*********The phone is in download mode now******* %x\n", byte);
    sorvind::TOOL_CloseComPort(&record);
    return 0;
}

} // namespace vrdn::console
