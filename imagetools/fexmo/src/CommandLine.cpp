/*
 * Turns the argument list into a Command. Geometry options set the page size, and the first action
 * option found picks the action and takes its required arguments from the words after it. For
 * "-w", the address argument is also parsed as hexadecimal. Usage text is printed for no arguments
 * or for "-h"; errors are reported through the run's output and give status 1.
 */
#include "CommandLine.h"

#include "HexWord.h"
#include "WideText.h"

#include <array>

namespace vrdn::fexmo {

namespace {

// One action option: the action it selects and, in order, the message printed when each required
// argument is absent.
struct ActionOption {
    const wchar_t *option;
    Action action;
    std::array<const char *, 3> missing; // message per missing argument; null ends the list
};

constexpr const char *kInputMissing = "\nError, input file is missing.";
constexpr const char *kOutputMissing = "\nError, output file is missing.";

// Argument counts follow the entries: "-c", "-r", "-m", "-k" and "-y" take two, "-w" takes three,
// and "-t" and "-i" take one.
const std::array<ActionOption, 8> kActions{{
    {L"-c", Action::CreateBin, {kInputMissing, "\nError, out file is missing.", nullptr}},
    {L"-t", Action::SplitBin, {kInputMissing, nullptr, nullptr}},
    {L"-w",
     Action::AppendWinCe,
     {kInputMissing, kOutputMissing, "\nError, Flash Start address is missing, Program exit."}},
    {L"-r", Action::DumpNucleus, {kInputMissing, kOutputMissing, nullptr}},
    {L"-m", Action::DumpWinCe, {kInputMissing, kOutputMissing, nullptr}},
    {L"-k", Action::AndroidKernel, {kInputMissing, kOutputMissing, nullptr}},
    {L"-y", Action::AndroidSystem, {kInputMissing, kOutputMissing, nullptr}},
    {L"-i", Action::DumpHeader, {kInputMissing, nullptr, nullptr}},
}};

// Both a run with no arguments and every parse error exit with 1; only "-h" exits with 0.
constexpr int kUsageStatus = 1;
constexpr int kBadOption = 1;

} // namespace

void PrintUsage(std::FILE *out) {
    static constexpr const char *kLines[] = {
        "Fexmo version 1.0\n",
        "\nUsage: \tFexmo [-s|-l|g] [-options] [input_file] [output_file] [address]\n",
        "\n\t-s -- Small Flash page size",
        "\n\t-l -- Large Flash page size(2K page)",
        "\n\t-g -- Giant Flash page size(4K page)",
        "\nOptions",
        "\n\t-t -- Convert bin file to NUCLES image file",
        "\n\t\tinput file : Specifies the path of bin file",
        "\n\n\t-c -- Create bin file from multiple NUCLES image files.",
        "\n\t\tinput file : Specifies the list of NUCLES image files",
        "\n\t\toutput file: Specifies output bin file",
        "\n\n\t-r -- Extracting the NUCLEUS bin file's record headers into another file",
        "\n\t\tinput file : Specifies the input bin file",
        "\n\t\toutput file: Specifies output target file",
        "\n\n\t-m -- Extracting the WinCE bin file's record headers into another file",
        "\n\t\tinput file : Specifies the input WinCE bin file",
        "\n\t\toutput file: Specifies output target file",
        "\n\n\t-w -- Append the WinCE bin file to NUCLEUS bin file",
        "\n\t\tinput file : WinCE bin file",
        "\n\t\toutput file: NUCLEUS bin file",
        "\n\t\tAddress    : Flash Start Address",
        "\n\n\t-i -- Dump the NUCLEUS bin file header onto the screen",
        "\n\t\tinput file : NUCLEUS bin file",
        "\n\n\t-k -- Create a Bin file from ANDROID boot(kernel) image",
        "\n\t\tinput file  : Android Boot(Kernel) Image",
        "\n\t\toutput file : Generated Bin file",
        "\n\n\t-y -- Create a Bin file from ANDROID sysem image",
        "\n\t\tinput file  : Android sysem Image",
        "\n\t\toutput file : Generated Bin file",
        "\n\n",
    };
    for (const char *line : kLines) {
        std::fputs(line, out);
    }
}

std::variant<Command, int> ParseCommandLine(const std::vector<std::wstring> &args, RunState &run) {
    if (args.empty()) {
        PrintUsage(run.out);
        return kUsageStatus;
    }
    Command command;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::wstring &arg = args[i];
        // Geometry options may be repeated and must come before the action; the last one given
        // wins, and without any the default is SmallPage.
        if (arg == L"-s" || arg == L"-l" || arg == L"-g") {
            command.geometry = arg == L"-s"   ? flashimage::Geometry::SmallPage
                               : arg == L"-l" ? flashimage::Geometry::LargePage
                                              : flashimage::Geometry::GiantPage;
            continue;
        }
        // Help ends parsing at once, even after other options.
        if (arg == L"-h") {
            PrintUsage(run.out);
            return 0;
        }
        for (const ActionOption &option : kActions) {
            if (arg != option.option) {
                continue;
            }
            command.action = option.action;
            for (const char *missing : option.missing) {
                if (!missing) {
                    break;
                }
                // This is the index just past the arguments already taken. For "-w a b" at index
                // 0, the third argument would be at index 3, which equals the size, so the flash
                // start message is printed.
                const std::size_t next = i + 1 + command.arguments.size();
                if (next >= args.size()) {
                    run.Out("%s", missing);
                    return kBadOption;
                }
                command.arguments.push_back(args[next]);
            }
            if (command.action == Action::AppendWinCe) {
                // The address is the third and last argument taken for "-w".
                const std::wstring &address = command.arguments.back();
                const std::optional<std::uint32_t> flashStart = ParseHexWord(address);
                if (!flashStart) {
                    run.Out("\nError, Invalid Flash Start address %s, Program exit.",
                            Narrow(address).c_str());
                    return kBadOption;
                }
                command.flashStart = *flashStart;
            }
            // Whatever follows the action's arguments is not read.
            return command;
        }
        // Any word that is neither a geometry nor an action option stops the parse, including a
        // file name placed before the action.
        run.Out("\nError, Invalid option. please type -h option for help.");
        return kBadOption;
    }
    // Reached only when every word was a geometry option.
    run.Out("\nError, no action option given. please type -h option for help.");
    return kBadOption;
}

} // namespace vrdn::fexmo
