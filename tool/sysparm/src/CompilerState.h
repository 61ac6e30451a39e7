#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ImageView.h"
#include "ParmTextBuffer.h"
#include "vrdn/platform/file.h"

namespace vrdn::sysparm {

inline constexpr std::size_t kKeywordRows = 1132;
inline constexpr std::size_t kIncludeLevels = 8;
inline constexpr std::size_t kMaxFileName = 999;

// The current operation, read by the format processors and the handlers.
enum ParmOperation : int {
    PARMOP_PARSE = 0,
    PARMOP_PRINT = 1,
    PARMOP_GET = 2,
    PARMOP_SET = 3,
    PARMOP_OPTIONS = 4,
};

using vrdn::platform::FileCloser;
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// One level of the include stack: level 0 is the file being compiled.
struct IncludeLevel {
    FileHandle file;
    std::string name = "(unknown)";
    uint32_t line = 0;
};

// The first line problem of one kind met with verbosity or no-fail set.
struct ProblemRecord {
    int status = 0;
    uint32_t line = 0;
    int row = 0;
};

// Positions of the list-building keywords, cleared by every reset.
struct ListPositions {
    uint16_t command = 0; // WRITE, READ, DELAY, PRAM_WRITE and the RF_ commands
    uint16_t wakeupStep = 0;
    uint16_t sleepShutdownStep = 0;
    uint16_t rxOffset = 0;
    uint16_t txOffset = 0;
    uint16_t prefChanMode = 0;
    uint16_t calAdcTemp = 0;
    uint16_t calAdcTemp2 = 0;
    uint16_t calTempDelta = 0;
    std::array<std::array<uint16_t, 2>, 4> txDbConvert{};      // [band][modulation]
    std::array<std::array<uint16_t, 2>, 4> txolcConvert8psk{}; // [band][bias]
};

// Marks behind the audio repeat warnings; cleared with the parse state, so
// compiling a file twice gives no false warnings.
struct AudioRepeatMarks {
    std::array<uint8_t, 18> cngFilter{};
    std::array<uint8_t, 9> farInFilter{};
    std::array<uint8_t, 9> stableCoefThresh{};
    std::array<std::array<uint8_t, 127>, 4> voiceGroups{}; // DAC, ADC, ADC_D1, ADC_D2 by mode * 7 + group
};

// Everything the compiler keeps between and during calls. One instance per
// library, guarded by Lock(): the preprocessor is not reentrant.
class CompilerState {
public:
    CompilerState();

    static CompilerState &Instance();
    static std::mutex &Lock();

    ImageView Independent() { return {area, ImageKind::Independent}; }
    ImageView Dependent() { return {area, ImageKind::Dependent}; }
    ImageView Area() { return {area, ImageKind::Area}; }
    ImageView View(ImageKind kind) { return {area, kind}; }

    // Starts an operation over a file: list positions, include levels 1..7
    // and read counts are cleared; level 0 gets the name but keeps its file
    // and line counter.
    void ResetParseState(const char *fileName);

    // Appends one formatted message and a line feed to the report text.
    void ReportPrintf(const char *format, ...) __attribute__((format(printf, 2, 3)));
    // Appends a message given as it stands.
    void ReportText(const std::string &message);
    // Forgets the report of the previous call.
    void ClearReport();
    // The report for the host, or nullptr when nothing was reported.
    char *ReportForHost();

    // Clears the per-call settings (no-fail, verbosity) and the problem records.
    void EndCall();

    std::vector<uint8_t> area;
    // Bytes outside the two images are zero unless a whole-area file was read.
    bool areaOutsideImagesWritten = false;
    std::array<IncludeLevel, kIncludeLevels> levels;
    std::size_t depth = 0;
    ParmOperation operation = PARMOP_PARSE;
    int32_t noFail = 0;
    int32_t verbosity = 0;
    ProblemRecord firstReadProblem;
    ProblemRecord firstTokenProblem;
    std::array<uint16_t, kKeywordRows> readCounts{};
    std::array<std::array<char, 15>, 2> imeiDigits{};
    ListPositions lists;
    uint16_t bandKind = 0;            // written by CLASS_RF_BAND, never reset
    uint16_t pendingPatchAddress = 0; // command list patching, never reset
    AudioRepeatMarks audioMarks;
    ParmTextBuffer parmText;
    int printType = 0;         // of the running print-back
    std::string printTextName; // its text file, for the failure message

private:
    std::string report_;
    bool hasReport_ = false;
};

} // namespace vrdn::sysparm
