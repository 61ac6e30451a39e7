// Calmira: "calmira IN c3t5 OUT" converts a version 3 calibration file to
// version 5 without any window; any other command line opens the editor.
#include "rfcal/BatchRun.h"
#include "rfcal/CommandLine.h"

#ifdef CALMIRA_WITH_EDITOR
#include "calmira_ui/EditorEntry.h"
#endif

#include <cstdio>
#include <span>
#include <string>

namespace {

// Only a build without Qt lacks the editor.
constexpr int kExitEditorMissing = 2;

void PrintFailure(const std::string &message) {
    std::fputs(message.c_str(), stderr);
    if (message.empty() || message.back() != '\n') {
        std::fputc('\n', stderr);
    }
}

} // namespace

int main(int argc, char **argv) {
    const std::span<char *const> arguments(argv + 1, argc > 1 ? static_cast<std::size_t>(argc - 1) : 0);
    // Decided before anything graphical exists, so a batch run needs no display.
    const rfcal::BatchRequest request = rfcal::SplitCommandLine(rfcal::JoinArguments(arguments));
    if (rfcal::IsBatchRequest(request)) {
        const rfcal::BatchOutcome outcome = rfcal::RunBatchRequest(request);
        if (outcome.exitStatus != 0) {
            PrintFailure(outcome.message);
        }
        return outcome.exitStatus;
    }
#ifdef CALMIRA_WITH_EDITOR
    return rfcal::RunCalmiraEditor(argc, argv);
#else
    std::fputs("calmira: the editor is not built yet; this build only converts: calmira IN c3t5 OUT\n",
               stderr);
    return kExitEditorMissing;
#endif
}
