/*
 * Runs the program: it parses the command line, applies the chosen geometry, and opens Fexmo.log
 * in the current folder. It then dispatches to the class for the action, whose result becomes the
 * exit status. The log is not opened when it would replace one of the action's input files, and
 * that ends the run with status 1.
 */
#include "Fexmo.h"

#include "AndroidConverter.h"
#include "BinSplitter.h"
#include "CommandLine.h"
#include "ImageListConverter.h"
#include "RecordDumper.h"
#include "RunState.h"
#include "WideText.h"
#include "WinCeAppender.h"
#include "imagetools/FileIo.h"
#include "imagetools/StdioFile.h"

#include <filesystem>

namespace vrdn::fexmo {

namespace {

constexpr const char *kLogName = "Fexmo.log";

// The files an action reads; the log must not replace any of them.
std::vector<std::string> InputsOf(const Command &command) {
    std::vector<std::string> inputs;
    if (command.arguments.empty()) {
        return inputs;
    }
    inputs.push_back(Narrow(command.arguments[0]));
    switch (command.action) {
    case Action::CreateBin:
        // The first argument of "-c" is a list file, and the image files it names are read as
        // well.
        for (const std::wstring &image : ImageListConverter::ImageNames(inputs.front())) {
            inputs.push_back(Narrow(image));
        }
        break;
    // The second argument of "-w" is also an input.
    case Action::AppendWinCe:
        inputs.push_back(Narrow(command.arguments[1]));
        break;
    default:
        break;
    }
    return inputs;
}

bool LogWouldReplaceAnInput(const Command &command) {
    std::error_code ec;
    // If no log exists yet, there is nothing to replace.
    if (!std::filesystem::exists(kLogName, ec)) {
        return false;
    }
    for (const std::string &input : InputsOf(command)) {
        if (imagetools::SameFile(kLogName, input)) {
            return true;
        }
    }
    return false;
}

int RunAction(const Command &command, RunState &run) {
    const std::vector<std::wstring> &a = command.arguments;
    switch (command.action) {
    case Action::CreateBin:
        return ImageListConverter(run).CreateBinFromImageList(a[0], a[1]);
    case Action::SplitBin:
        return BinSplitter(run).ConvertBinToImages(a[0]);
    case Action::AppendWinCe:
        return WinCeAppender(run).AppendWinCeToNucleusBin(a[0], a[1], command.flashStart);
    case Action::DumpNucleus:
        return RecordDumper(run).DumpNucleusRecordHeaders(a[0], a[1]);
    case Action::DumpWinCe:
        return RecordDumper(run).DumpWinCeRecordHeaders(a[0], a[1]);
    case Action::DumpHeader:
        return RecordDumper(run).DumpBinHeader(a[0]);
    case Action::AndroidSystem:
        // The output path comes first here, because the converter takes the output before the
        // input.
        return AndroidConverter(run).android_system_to_bin(a[1], a[0]);
    case Action::AndroidKernel:
        // "-k" only prints its line and succeeds.
        run.Out("Anroid Kernel file %s to %s\n", Narrow(a[0]).c_str(), Narrow(a[1]).c_str());
        return 0;
    }
    return 0;
}

} // namespace

int RunFexmo(const std::vector<std::wstring> &args, std::FILE *out, std::FILE *err) {
    RunState run(out, err);
    const auto parsed = ParseCommandLine(args, run);
    if (const int *status = std::get_if<int>(&parsed)) {
        return *status;
    }
    const Command &command = std::get<Command>(parsed);
    // This must happen before the action runs, since the converters read the flash geometry from
    // run.
    run.SetGeometry(command.geometry);

    imagetools::StdioFile log;
    // When the log would replace an input, it stays unopened and the check below ends the run.
    if (!LogWouldReplaceAnInput(command)) {
        // Replaced, never written through a link; a FIFO there must not hold the run.
        log = imagetools::StdioFile::CreateOutput(kLogName, "w", imagetools::StdioFile::AtLink::Replace);
    }
    if (!log) {
        run.Err("\nError, failed to open log file ");
        run.Err("%s", kLogName);
        run.Err("\n");
        return 1;
    }
    run.log = log.get();
    const int result = RunAction(command, run);
    // Cleared before the close so that no later logging goes to a closed stream.
    run.log = nullptr;
    // A failed close does not change the status, which stays the action's result.
    log.Close();
    return result;
}

} // namespace vrdn::fexmo
