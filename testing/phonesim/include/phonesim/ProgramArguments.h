#pragma once
// The command line of a phonesim program: the options every one of them takes
// (--com-dir DIR, --port N, repeatable, the last one counts for a program with
// one phone) and the extras each program declares as data. Anything else, a
// value missing or out of range, no COM folder or no port: the usage text on
// stderr and false. --help (or -h) prints the usage on stdout and gives false
// too; RefusedStatus() then tells the exit code.

#include <functional>
#include <string>
#include <vector>

namespace vrdn::phonesim {

struct ProgramOption {
    enum class Kind {
        Switch, // no value
        Text,   // any value
        Number, // a whole number within [low, high]
    };
    const char *flag;
    Kind kind;
    // Gets the value as written and, for a number, its value; false refuses it.
    std::function<bool(const std::string &text, long long number)> take;
    long long low = 0;
    long long high = 0;
};

class ProgramArguments {
public:
    // numberBase: 10, or 0 for numbers with C prefixes (0x10, 020), for the
    // port and the program's own numbers alike.
    ProgramArguments(const char *usage, int numberBase, std::vector<ProgramOption> extras = {});

    // More options, which may write to Ports().
    void Declare(std::vector<ProgramOption> extras);
    bool Parse(int argc, const char *const *argv);
    // The exit code after Parse gave false: 0 for --help, else the usage
    // code.
    int RefusedStatus() const;
    bool HelpAsked() const { return help_; }

    const std::string &ComDir() const { return comDir_; }
    // Every port asked for, in order; the extras may add some.
    std::vector<int> &Ports() { return ports_; }
    int Port() const { return ports_.empty() ? 0 : ports_.back(); }
    int NumberBase() const { return numberBase_; }

private:
    bool Take(const ProgramOption &option, const char *value);

    const char *usage_;
    int numberBase_;
    std::vector<ProgramOption> options_;
    std::string comDir_;
    std::vector<int> ports_;
    bool help_ = false;
};

} // namespace vrdn::phonesim
