/*
 * Parses a simulator program's command line against a table of options. --com-dir and --port are
 * built in, and a program adds its own through the constructor or Declare. A Switch option takes
 * no value, while Text and Number options take the next argument. A Number value is parsed in
 * numberBase_ and checked against the option's bounds before its callback stores it. Parse prints
 * usage and fails on help, an unknown flag, a bad value, or a missing COM directory or port;
 * RefusedStatus then gives the exit code.
 */
#include "phonesim/ProgramArguments.h"

#include <cstdio>

#include "phonesim/ProgramSupport.h"

namespace vrdn::phonesim {

namespace {
// Accepted range for --port values. The flag may repeat, and each value is collected.
constexpr long long kLowestPort = 1;
constexpr long long kHighestPort = 255;
} // namespace

ProgramArguments::ProgramArguments(const char *usage, int numberBase, std::vector<ProgramOption> extras)
    : usage_(usage), numberBase_(numberBase) {
    using Kind = ProgramOption::Kind;
    options_ = {
        {"--com-dir", Kind::Text,
         [this](const std::string &text, long long) {
             comDir_ = text;
             return true;
         }},
        {"--port", Kind::Number,
         [this](const std::string &, long long number) {
             ports_.push_back(static_cast<int>(number));
             return true;
         },
         kLowestPort, kHighestPort},
    };
    Declare(std::move(extras));
}

void ProgramArguments::Declare(std::vector<ProgramOption> extras) {
    // Extras go after the built-ins. Because the lookup in Parse keeps the last match, an extra
    // with a built-in's flag replaces it.
    options_.insert(options_.end(), extras.begin(), extras.end());
}

bool ProgramArguments::Take(const ProgramOption &option, const char *value) {
    long long number = 0;
    if (option.kind == ProgramOption::Kind::Number &&
        !ParseNumberArgument(value, numberBase_, option.low, option.high, number)) {
        return false;
    }
    return option.take(value, number);
}

bool ProgramArguments::Parse(int argc, const char *const *argv) {
    bool ok = true;
    // The loop stops at the first failure, but usage is still printed below.
    for (int at = 1; ok && at < argc; ++at) {
        const std::string flag = argv[at];
        if (flag == "--help" || flag == "-h") {
            // Asked for: the usage on stdout, once, and a clean exit.
            std::fputs(usage_, stdout);
            help_ = true;
            // help_ makes RefusedStatus return kExitOk instead of kExitUsage.
            return false;
        }
        const ProgramOption *option = nullptr;
        for (const ProgramOption &candidate : options_) {
            option = flag == candidate.flag ? &candidate : option;
        }
        if (!option) {
            ok = false;
        } else if (option->kind == ProgramOption::Kind::Switch) {
            ok = option->take("", 0);
        } else {
            // A value-taking flag given as the last argument fails. Otherwise its value is
            // consumed here, so for "--port 3" the 3 is never read as a flag.
            ok = at + 1 < argc && Take(*option, argv[++at]);
        }
    }
    // Even when every flag parsed, a COM directory and at least one port are both required.
    if (ok && !comDir_.empty() && !ports_.empty()) {
        return true;
    }
    std::fputs(usage_, stderr);
    return false;
}

int ProgramArguments::RefusedStatus() const { return help_ ? kExitOk : kExitUsage; }

} // namespace vrdn::phonesim
