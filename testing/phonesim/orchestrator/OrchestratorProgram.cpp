/*
 * Runs the phonesim-station program. It parses common settings plus per-port faults and pulls, and
 * builds one OrchestratorPhone per listed port. It then waits for a start condition, plugs all the
 * phones in together and waits for a stop signal. On stop it stops each phone and prints its last
 * stage and its violations, returning kExitViolations if any phone reported one. The signal set
 * from BlockStopSignals is waited on synchronously: with sigtimedwait before the start and with
 * sigwait after it.
 */
#include "phonesim/OrchestratorProgram.h"

#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "phonesim/OrchestratorPhone.h"
#include "phonesim/ProgramArguments.h"
#include "phonesim/ProgramSupport.h"

namespace vrdn::phonesim {

namespace {

// Step between start checks. WaitForStart turns it into a timespec of 50,000,000 ns.
constexpr long kPollMs = 50;
constexpr const char *kUsage =
    "usage: phonesim-station --com-dir DIR (--port N | --ports FIRST-LAST)... [--fastboot] [--replug-ms MS]\n"
    "           [--rate BYTES_PER_SECOND] [--lean] [--restores N] [--fault PORT:NAME]... [--pull "
    "PORT:NAME]...\n"
    "           [--start-file FILE | --start-on-enter]\n";

// Faults and pulls are keyed by port number, and a port named twice keeps the last value given.
struct Options {
    OrchestratorSettings common;
    std::map<int, OrchestratorFault> faults;
    std::map<int, OrchestratorPull> pulls;
    std::string startFile;
    bool startOnEnter = false;
};

bool Number(const std::string &text, long long low, long long high, long long *value) {
    return ParseNumberArgument(text, 10, low, high, *value);
}

// "PORT:NAME"
template <typename Kind, typename Parse>
bool PortAndName(const std::string &text, std::map<int, Kind> &into, Parse parse) {
    // Splits at the first colon, so "3:erase" gives port 3 and the name "erase". The port is
    // checked against 1 and 255, and the name must parse, or the argument is refused.
    const size_t colon = text.find(':');
    long long port = 0;
    if (colon == std::string::npos || !Number(text.substr(0, colon), 1, 255, &port)) {
        return false;
    }
    const auto kind = parse(text.substr(colon + 1));
    if (!kind) {
        return false;
    }
    into[static_cast<int>(port)] = *kind;
    return true;
}

// The station's extras beside --com-dir and --port; --ports adds to ports.
std::vector<ProgramOption> Extras(Options &options, std::vector<int> &ports) {
    using Kind = ProgramOption::Kind;
    // Each handler captures a reference to a field of options or common. Those fields live in
    // RunOrchestratorProgram until after Parse, so Parse writes straight into them.
    const auto on = [](bool &flag, bool value) {
        return [&flag, value](const std::string &, long long) {
            flag = value;
            return true;
        };
    };
    const auto text = [](std::string &into) {
        return [&into](const std::string &value, long long) {
            into = value;
            return true;
        };
    };
    OrchestratorSettings &common = options.common;
    return {
        {"--fastboot", Kind::Switch, on(common.fastboot, true)},
        {"--lean", Kind::Switch, on(common.keepRawBytes, false)},
        {"--start-on-enter", Kind::Switch, on(options.startOnEnter, true)},
        {"--ports", Kind::Text,
         [&ports](const std::string &value, long long) {
             const size_t dash = value.find('-');
             long long first = 0;
             long long last = 0;
             // "10-12" adds ports 10, 11 and 12. The last port is checked with first as its low
             // bound, so "12-10" is refused. Ports are appended to the same list that --port
             // fills.
             if (dash == std::string::npos || !Number(value.substr(0, dash), 1, 255, &first) ||
                 !Number(value.substr(dash + 1), first, 255, &last)) {
                 return false;
             }
             for (long long port = first; port <= last; ++port) {
                 ports.push_back(static_cast<int>(port));
             }
             return true;
         }},
        {"--replug-ms", Kind::Number,
         [&common](const std::string &, long long number) {
             common.replugDelay = std::chrono::milliseconds(number);
             return true;
         },
         0, 60000},
        {"--rate", Kind::Number,
         [&common](const std::string &, long long number) {
             // A rate of 0 leaves the line unpaced, since Allowance then returns the full read
             // size.
             common.bytesPerSecond = static_cast<uint64_t>(number);
             return true;
         },
         0, 1LL << 40},
        {"--restores", Kind::Number,
         [&common](const std::string &, long long number) {
             // The restore count sets which start request gets the checksum fault.
             common.restoreCount = static_cast<unsigned>(number);
             return true;
         },
         0, 1000},
        {"--fault", Kind::Text,
         [&options](const std::string &value, long long) {
             return PortAndName(value, options.faults, ParseFault);
         }},
        {"--pull", Kind::Text,
         [&options](const std::string &value, long long) {
             return PortAndName(value, options.pulls, ParsePull);
         }},
        {"--start-file", Kind::Text, text(options.startFile)},
    };
}

// Waits for the start; false when a stop signal came first.
bool WaitForStart(const Options &options, const sigset_t &stopSignals) {
    const timespec step{0, kPollMs * 1000000L};
    while (true) {
        // With neither --start-file nor --start-on-enter the start is immediate. When both are
        // given, whichever happens first starts the phones.
        if (options.startFile.empty() && !options.startOnEnter) {
            return true;
        }
        if (!options.startFile.empty() && std::filesystem::exists(options.startFile)) {
            return true;
        }
        if (options.startOnEnter) {
            pollfd in{STDIN_FILENO, POLLIN, 0};
            // A timeout of 0 only checks stdin for input without blocking. The line read, up to
            // 255 characters, is discarded.
            if (poll(&in, 1, 0) > 0) {
                char line[256];
                [[maybe_unused]] const char *read = std::fgets(line, sizeof line, stdin);
                return true;
            }
        }
        // Waiting up to one step for a stop signal also paces the loop. On a timeout sigtimedwait
        // returns -1 and the checks run again.
        if (sigtimedwait(&stopSignals, nullptr, &step) > 0) {
            return false;
        }
    }
}

} // namespace

int RunOrchestratorProgram(int argc, char **argv) {
    Options options;
    ProgramArguments arguments(kUsage, 10);
    // Handlers run by Parse write into options and into the arguments' own port list, so ports
    // also holds every --ports range afterwards.
    arguments.Declare(Extras(options, arguments.Ports()));
    if (!arguments.Parse(argc, argv)) {
        return arguments.RefusedStatus();
    }
    options.common.comDir = arguments.ComDir();
    const std::vector<int> &ports = arguments.Ports();
    const sigset_t stopSignals = BlockStopSignals();

    std::vector<std::unique_ptr<OrchestratorPhone>> phones;
    for (int port : ports) {
        // Each phone copies the common settings, takes its own port, and takes that port's fault
        // and pull if one was given.
        OrchestratorSettings settings = options.common;
        settings.port = port;
        if (auto fault = options.faults.find(port); fault != options.faults.end()) {
            settings.fault = fault->second;
        }
        if (auto pull = options.pulls.find(port); pull != options.pulls.end()) {
            settings.pull = pull->second;
        }
        phones.push_back(std::make_unique<OrchestratorPhone>(settings));
    }
    std::printf("ready %zu phones\n", phones.size());
    std::fflush(stdout);
    // A stop signal during the wait skips plugging in. The report below still runs, for phones
    // that were never plugged in.
    if (WaitForStart(options, stopSignals)) {
        for (auto &phone : phones) {
            phone->PlugIn();
        }
        std::printf("plugged in\n");
        std::fflush(stdout);
        int signal = 0;
        sigwait(&stopSignals, &signal);
    }
    bool clean = true;
    for (auto &phone : phones) {
        // The stage is read before Stop, because stopping can move a running phone to Stopped.
        const OrchestratorPhone::Stage stage = phone->GetStage();
        phone->Stop();
        std::printf("COM%d: %s\n", phone->Settings().port, OrchestratorPhone::StageName(stage));
        for (const std::string &text : phone->Violations()) {
            std::fprintf(stderr, "phonesim-station: COM%d violation: %s\n", phone->Settings().port,
                         text.c_str());
            clean = false;
        }
    }
    return clean ? kExitOk : kExitViolations;
}

} // namespace vrdn::phonesim
