#include "SysparmCompiler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "BuildEnvironment.h"
#include "LineProcessor.h"
#include "ParmImages.h"
#include "ParmLineReader.h"
#include "ParseReports.h"
#include "Preprocessor.h"
#include "sorvind_result.h"
#include "sorvind_sysparm.h"
#include "vrdn/platform/file.h"

namespace vrdn::sysparm {

namespace {
constexpr char kGenerated[] = "gen_sysparm.txt";
constexpr std::size_t kMaxSourceName = 1000;
constexpr uint32_t kImei1CheckOffset = 5904;
constexpr uint32_t kImei2CheckOffset = 5906;
constexpr uint32_t kCompileMarkOffset = 4899;
constexpr uint32_t kSignatureOffset = 4901;
constexpr uint8_t kSignatureDefault[10] = {'d', 'e', 'f', 'a', 'u', 'l', 't', 0, 0, 0};

void ResetImeiDigits(CompilerState &state) {
    for (auto &digits : state.imeiDigits) {
        std::memset(digits.data(), '0', 14);
        digits[14] = '\0';
    }
}

// The compile's own bytes of the dependent image.
void MarkDependentImage(CompilerState &state) {
    ImageView dependent = state.Dependent();
    dependent.PutU8(kCompileMarkOffset, 0xFF);
    dependent.PutU8(kCompileMarkOffset + 1, 3);
    const auto bytes = dependent.Bytes();
    if (std::memcmp(bytes.data() + kSignatureOffset, "calibrated", 10) != 0) {
        std::fputs("set cal signature to default\r\n", stdout);
        std::fflush(stdout);
        dependent.PutBytes(kSignatureOffset, kSignatureDefault);
    }
}

int WriteImage(CompilerState &state, int loadType, std::FILE *file, const char *output) {
    ImageKind kind{};
    if (!ImageKindOfType(loadType, &kind)) {
        state.ReportPrintf(
            "TOOL_ParseSystemParms(\n  %d,\n  %s,\n  %s)\nNo appropriate 'loadType' set.\nIMG file "
            "not read into memory.\nTXT --> BIN conversion is NOT possible...return ERROR\n",
            loadType, kGenerated, output);
        return TOOL_RESULT_INVALID_ARGUMENT;
    }
    const auto bytes = state.View(kind).Bytes();
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() ? TOOL_RESULT_OK
                                                                            : TOOL_RESULT_INTERNAL_ERROR;
}
} // namespace

void FinishParseCall(CompilerState &state, int result, bool withLists) {
    state.EndCall();
    if (result != 0 && withLists) {
        if (Sorvind_suppress_errors == 0) {
            CheckRequiredParms(state);
        }
        if (Sorvind_suppress_warnings == 0) {
            CheckParmWarnings(state);
        }
    }
    Sorvind_suppress_errors = 0;
    Sorvind_suppress_warnings = 0;
    state.levels[0].file.reset();
}

bool RefusedAsSameFile(CompilerState &state, const char *aRole, const char *a, const char *bRole,
                       const char *b) {
    if (!vrdn::platform::SameFile(a, b)) {
        return false;
    }
    state.ReportPrintf("ERROR: %s %s is the %s %s", aRole, a, bRole, b);
    FinishParseCall(state, TOOL_RESULT_FILE_CREATE_ERROR, false);
    return true;
}

int CompileSystemParms(CompilerState &state, BuildEnvironment &environment, int loadType, const char *source,
                       const char *output) {
    state.operation = PARMOP_PARSE;
    // Nothing else happens: the settings and suppress bytes stay for the next call.
    if (std::strlen(source) >= kMaxSourceName) {
        return TOOL_RESULT_FILE_OPEN_ERROR;
    }
    // The preprocessor is only asked about a source that can be read.
    if (!OpenRegularFile(source, false)) {
        state.ReportPrintf("ERROR: cannot open source file %s", source);
        FinishParseCall(state, TOOL_RESULT_FILE_OPEN_ERROR, false);
        return TOOL_RESULT_FILE_OPEN_ERROR;
    }
    // The preprocessed text and the image are written over whatever file their
    // names reach: never over the source.
    if (RefusedAsSameFile(state, "output file", output, "source file", source) ||
        RefusedAsSameFile(state, "source file", source, "preprocessed text", kGenerated)) {
        return TOOL_RESULT_FILE_CREATE_ERROR;
    }
    // Read for each compile, so that no earlier call fixes the slots.
    environment.Load(BuildEnvironment::ConfigFileName());
    environment.SetSource(source);
    const PreprocessorRun run = RunPreprocessor(environment);
    if (run.result != 0) {
        state.ReportPrintf("Preprocessor failed with result = %d...\n", run.result);
        state.ReportText(run.messages);
        FinishParseCall(state, TOOL_RESULT_INCLUDE_FILE_ERROR, false);
        return TOOL_RESULT_INCLUDE_FILE_ERROR;
    }

    state.ResetParseState(kGenerated);
    ResetImeiDigits(state);
    state.levels[0].file = OpenRegularFile(kGenerated, true);
    state.levels[0].line = 0;
    if (!run.written || !state.levels[0].file) {
        FinishParseCall(state, TOOL_RESULT_FILE_OPEN_ERROR, false); // nothing was read
        return TOOL_RESULT_FILE_OPEN_ERROR;
    }
    LoadDefaultSysparm(state);
    int result = TOOL_RESULT_OK;
    const int lines = ProcessLines(state, kGenerated);
    if (lines != 0) {
        state.ReportPrintf("ProcessLines() failed with result = %d...\n", lines);
        result = TOOL_RESULT_ERROR;
        if (state.noFail == 0) {
            FinishParseCall(state, result, true);
            return result;
        }
    }
    ImageView dependent = state.Dependent();
    dependent.PutU16(kImei1CheckOffset, ComputeImeiCheckDigit(state.imeiDigits[0].data()));
    dependent.PutU16(kImei2CheckOffset, ComputeImeiCheckDigit(state.imeiDigits[1].data()));

    // Opened without truncation and cut to the written size at the end: the
    // same file in the end, without the flush a file system does when a file
    // truncated to nothing is written again.
    const int fd = ::open(output, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    FileHandle file(fd >= 0 ? ::fdopen(fd, "wb") : nullptr);
    if (!file) {
        if (fd >= 0) {
            ::close(fd);
        }
        // An output that cannot be created says nothing about the source: the
        // lists follow only line problems met under no-fail.
        FinishParseCall(state, TOOL_RESULT_FILE_CREATE_ERROR, result != TOOL_RESULT_OK);
        return TOOL_RESULT_FILE_CREATE_ERROR;
    }
    MarkDependentImage(state);
    StampHeadersAndChecksums(state);
    const int written = WriteImage(state, loadType, file.get(), output);
    if (written != TOOL_RESULT_OK) {
        result = written;
    }
    if (std::fflush(file.get()) != 0) {
        result = TOOL_RESULT_INTERNAL_ERROR;
    }
    // Only a regular file has an old tail to cut; a device or a pipe has none.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        ::ftruncate(fd, static_cast<off_t>(std::ftell(file.get()))) != 0) {
        result = TOOL_RESULT_INTERNAL_ERROR;
    }
    if (std::fclose(file.release()) != 0) {
        result = TOOL_RESULT_INTERNAL_ERROR;
    }
    FinishParseCall(state, result, true);
    return result;
}

} // namespace vrdn::sysparm
