// The serial image download and its variants: each a plan over the same
// steps (port, image file, speed change, mode byte, synchronisation, the
// answer loop, the end).

#include <cstdio>

#include "SerialImageSender.h"
#include "SpeedNegotiation.h"
#include "sorvind/ComPort.h"
#include "sorvind/DownloadSettings.h"
#include "sorvind/ImageFile.h"
#include "sorvind/SerialDownload.h"
#include "sorvind/SpeedCodes.h"
#include "sorvind/UpdaterTrace.h"
#include "sorvind_result.h"
#include "vrdn/formats/ByteOrder.h"
#include "vrdn/platform/clock.h"
#include "vrdn/platform/debug.h"

namespace sorvind {

namespace {

// Pause after the mode byte, taken only by plans that negotiate the speed, before the start byte
// or the synchronisation goes out.
constexpr uint32_t kAfterModePauseMs = 250;
// The largest length the 32-bit length word can carry. SendImage, and DownloadImageNoOpen when it
// has no header, refuse longer files with TOOL_RESULT_INVALID_VALUE before any byte is written to
// the port.
constexpr uint64_t kLargestLength = 0xFFFFFFFFu;

// One download variant held as data. RunImageDownload uses entryTrace, allowed, open and
// failureText around the port, SendImage uses the steps after it, and negotiate is read by both,
// so each public entry point below only fills in a plan.
struct ImageDownloadPlan {
    // Traced at level 4 on entry when not null.
    const char *entryTrace;
    // Speed-code check handed to OpenForDownload; with negotiate and outside PC-card mode it also
    // vets the wanted code before the port is opened.
    bool (*allowed)(uint8_t);
    int (*open)(ComPortRecord *);
    bool negotiate; // opens at 115200 and changes to the record's code
    // Runs SendNextModeByte, which writes only a byte enabled by TOOL_SetNextMode and then waits
    // for its echo.
    bool modeByte;
    ModeEchoReport modeReport;
    bool startOnce; // 0x5A once, no answer awaited
    // Read only when startOnce is false.
    SerialSyncStyle sync;
    SerialSendStyle send;
    // Given to CloseAfterDownload on every path through RunImageDownload, success included.
    const char *failureText;
};

// Runs the download on a port that is already open. The length check comes first, so an oversized
// file is refused with no traffic; then come speed, mode byte, pause and start, and only then the
// answer loop. Run is seeded with FP_StartOK because both ways of starting end with that answer
// taken: the synchronisation reads it, and startOnce takes it as given.
int SendImage(FILE *file, ComPortRecord *record, uint32_t address, TOOL_ProgressCb progress, uint8_t wanted,
              const ImageDownloadPlan &plan) {
    const uint64_t length = GetStreamLength(file);
    if (length > kLargestLength) {
        return TOOL_RESULT_INVALID_VALUE; // the wire carries 32 bits
    }
    // wanted is the code the port should end on; NegotiateSpeed runs only for plans that opened at
    // 115200.
    int result = plan.negotiate ? NegotiateSpeed(record, wanted) : TOOL_RESULT_OK;
    if (result == TOOL_RESULT_OK && plan.modeByte) {
        result = SendNextModeByte(record, plan.modeReport);
    }
    if (result != TOOL_RESULT_OK) {
        return result;
    }
    if (plan.negotiate) {
        vrdn::platform::SleepMs(kAfterModePauseMs);
    }
    if (plan.startOnce) {
        result = TOOL_WriteComPortWithTimeout(record, &FP_StartReq, 1, ComWriteTimeoutUnits());
    } else {
        result = SynchroniseWithPhone(record, plan.sync);
    }
    if (result != TOOL_RESULT_OK) {
        return result;
    }
    // The check above keeps the length within 32 bits, so the cast loses nothing.
    SerialImageSender sender(record, file, address, static_cast<uint32_t>(length), progress, plan.send);
    return sender.Run(FP_StartOK);
}

int RunImageDownload(const char *image, ComPortRecord *record, uint32_t address, TOOL_ProgressCb progress,
                     const ImageDownloadPlan &plan) {
    DownloadSettings &settings = Settings();
    // Cleared first so that a cancel left over from an earlier operation cannot end this one; it
    // is read again at the end, where a cancel replaces any result with
    // TOOL_RESULT_OPERATION_CANCELED.
    settings.cancel = 0;
    if (plan.entryTrace != nullptr) {
        UpdaterTrace(4, "%s", plan.entryTrace);
    }
    // A PC card put into download mode keeps its port open; the target code is then the 812k code
    // and the port is not reopened at 115k.
    const bool pcCard = settings.pcCardMode && IsComPortOpen(record);
    const uint8_t wanted = pcCard ? kSpeed812k : record->speedCode;
    int result = TOOL_RESULT_OK;
    if (plan.negotiate && !pcCard) {
        if (plan.allowed(wanted)) {
            // The port opens with the 115k code and the record gets the wanted code back right
            // after, whether the open worked or not, so that NegotiateSpeed later sees the target
            // code.
            record->speedCode = kSpeed115k;
            result = OpenForDownload(record, plan.allowed, plan.open);
            record->speedCode = wanted;
        } else {
            result = TOOL_RESULT_INVALID_VALUE;
        }
    } else {
        result = OpenForDownload(record, plan.allowed, plan.open);
    }
    if (result != TOOL_RESULT_OK) {
        // A refused code or a failed open ends as every failed download does.
        CloseAfterDownload(record, result, plan.failureText);
        return result;
    }
    UpdaterTrace(4, "Updater: Opening Image File\n");
    FILE *file = std::fopen(image, "rb");
    // A file that will not open skips the transfer but still closes the port below, as a failed
    // download does.
    result = file != nullptr ? SendImage(file, record, address, progress, wanted, plan)
                             : TOOL_RESULT_FILE_OPEN_ERROR;
    // The port is closed before the file.
    CloseAfterDownload(record, result, plan.failureText);
    if (file != nullptr) {
        std::fclose(file);
    }
    return settings.cancel ? TOOL_RESULT_OPERATION_CANCELED : result;
}

// Large block buffer with byte swapping, traces and the cancel check, but no block-size trace;
// shared by TOOL_DownloadImage and DownloadImageOnce.
constexpr SerialSendStyle kLargeSwapping = {kLargeBlockBuffer, true, true, true, false};
constexpr const char *kImageFailure = "Image download error: Closing ComPort\n";

} // namespace

// No speed change; sends the mode byte and synchronises with the default style: no wait byte, a
// failed write or read ends it, traces on.
int TOOL_DownloadImage(const char *image, ComPortRecord *record, uint32_t address, TOOL_ProgressCb progress) {
    const ImageDownloadPlan plan = {"Updater: Entering TOOL_DownloadImage\n",
                                    IsDownloadSpeedCode,
                                    TOOL_OpenComPort,
                                    false,
                                    true,
                                    ModeEchoReport::Trace,
                                    false,
                                    {},
                                    kLargeSwapping,
                                    kImageFailure};
    return RunImageDownload(image, record, address, progress, plan);
}

// The only variant that negotiates. It opens at 115200, switches to the wanted code, reports
// mode-echo errors at trace level 1 and pauses 250 ms. It then sends small blocks without swapping
// but with each block size traced.
int DownloadImageSync(const char *image, ComPortRecord *record, uint32_t address, TOOL_ProgressCb progress) {
    const ImageDownloadPlan plan = {nullptr,
                                    IsNegotiableSpeedCode,
                                    TOOL_OpenComPort,
                                    true,
                                    true,
                                    ModeEchoReport::TraceErrorsAtLevel1,
                                    false,
                                    {},
                                    {kSmallBlockBuffer, false, true, true, true},
                                    "DownloadImageSync error, close com port\n"};
    return RunImageDownload(image, record, address, progress, plan);
}

// Like TOOL_DownloadImage, but the start byte is written once with no answer awaited, so its sync
// style is never read.
int DownloadImageOnce(const char *image, ComPortRecord *record, uint32_t address, TOOL_ProgressCb progress) {
    const ImageDownloadPlan plan = {
        nullptr, IsDownloadSpeedCode, TOOL_OpenComPort, false, true, ModeEchoReport::Trace, true,
        {},      kLargeSwapping,      kImageFailure};
    return RunImageDownload(image, record, address, progress, plan);
}

// No mode byte. Synchronisation ignores failed writes and reads, so it keeps retrying every 1000
// ms until the phone answers FP_StartOK; small blocks, no swapping.
int DownloadImageBuffered(const char *image, ComPortRecord *record, uint32_t address,
                          TOOL_ProgressCb progress) {
    const ImageDownloadPlan plan = {nullptr,
                                    IsNegotiableSpeedCode,
                                    TOOL_OpenComPort,
                                    false,
                                    false,
                                    ModeEchoReport::Trace,
                                    false,
                                    {false, true, true},
                                    {kSmallBlockBuffer, false, true, true, false},
                                    nullptr};
    return RunImageDownload(image, record, address, progress, plan);
}

// Opens with TOOL_OpenComPortRetry and sends the wait byte before each start byte while
// synchronising; large blocks without swapping.
int DownloadImageWaitPort(const char *image, ComPortRecord *record, uint32_t address,
                          TOOL_ProgressCb progress) {
    const ImageDownloadPlan plan = {nullptr,
                                    IsDownloadSpeedCode,
                                    TOOL_OpenComPortRetry,
                                    false,
                                    true,
                                    ModeEchoReport::Trace,
                                    false,
                                    {true, false, true},
                                    {kLargeBlockBuffer, false, true, true, false},
                                    kImageFailure};
    return RunImageDownload(image, record, address, progress, plan);
}

// Uses a port the caller has already opened and leaves it open. With header, the file's first
// eight bytes give a big-endian address, which replaces the argument, and a big-endian length, and
// the file position is then past those eight bytes. Without header, the whole file's length is
// used, bounded as in SendImage.
int DownloadImageNoOpen(const char *image, ComPortRecord *record, uint32_t address, TOOL_ProgressCb progress,
                        bool header) {
    vrdn::platform::DebugOutput("Updater: Opening Image File");
    FILE *file = std::fopen(image, "rb");
    int result = file != nullptr ? TOOL_RESULT_OK : TOOL_RESULT_FILE_OPEN_ERROR;
    uint64_t length = 0;
    if (file != nullptr && header) {
        uint8_t words[8];
        if (std::fread(words, 1, sizeof words, file) == sizeof words) {
            address = vrdn::formats::LoadBe32(words);
            length = vrdn::formats::LoadBe32(words + 4);
        } else {
            // A file shorter than eight bytes ends here with TOOL_RESULT_INTERNAL_ERROR.
            result = TOOL_RESULT_INTERNAL_ERROR;
        }
    } else if (file != nullptr) {
        length = GetStreamLength(file);
        result = length > kLargestLength ? TOOL_RESULT_INVALID_VALUE : TOOL_RESULT_OK;
    }
    if (result == TOOL_RESULT_OK) {
        // No wait byte, a failed write or read ends the attempts, no traces.
        SynchroniseWithPhone(record, {false, true, false});
        // Sends with no swapping, traces, cancel check or size trace.
        SerialImageSender sender(record, file, address, static_cast<uint32_t>(length), progress,
                                 {kLargeBlockBuffer, false, false, false, false});
        result = sender.Run(FP_StartOK);
    }
    if (result != TOOL_RESULT_OK) {
        // A failure is only printed; the port is not closed here.
        std::printf("\n\nImage download error: Closing ComPort\n");
    }
    if (file != nullptr) {
        std::fclose(file);
    }
    return result;
}

} // namespace sorvind
