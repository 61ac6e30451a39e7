/*
 * Reads answers from a FILE. On a terminal it leaves canonical mode to read a single character;
 * from anything else it reads whole lines. The saved settings and the descriptor live in
 * file-scope globals so that Restore can put them back from the atexit hook and from the
 * SIGINT/SIGTERM handler. InstallRestorers registers these once, on the first raw read. gChanged
 * marks that raw settings are in force, so Restore does nothing when no read changed the terminal.
 */
#include "ConsoleInput.h"

#include <csignal>
#include <cstdlib>
#include <termios.h>
#include <unistd.h>

namespace vrdn::ambrosk {

namespace {
// The terminal's settings while a single character is read; restored by the
// signal handler and at exit.
struct termios gSaved;
// Read and cleared from the signal handler, hence volatile sig_atomic_t.
volatile sig_atomic_t gChanged = 0;
int gDescriptor = -1;

void Restore() {
    if (gChanged) {
        tcsetattr(gDescriptor, TCSANOW, &gSaved);
        gChanged = 0;
    }
}

// Putting the default action back before raising again makes the process still end the way the
// signal demands, with the terminal restored.
void RestoreAndRaise(int signal) {
    Restore();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void InstallRestorers() {
    static bool installed = false;
    if (!installed) {
        installed = true;
        std::atexit(Restore);
        std::signal(SIGINT, RestoreAndRaise);
        std::signal(SIGTERM, RestoreAndRaise);
    }
}

bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
} // namespace

ConsoleInput::ConsoleInput(std::FILE *in) : in_(in), terminal_(isatty(fileno(in)) != 0) {}

void ConsoleInput::DiscardPending() {
    if (terminal_) {
        tcflush(fileno(in_), TCIFLUSH);
    }
}

int ConsoleInput::ReadChar() {
    if (!terminal_) {
        bool tooLong = false;
        // Off a terminal the whole next line is consumed, and an empty line answers as a line
        // feed.
        const auto line = ReadLine(static_cast<size_t>(-1), tooLong);
        if (!line) {
            return -1;
        }
        return line->empty() ? '\n' : static_cast<unsigned char>((*line)[0]);
    }
    InstallRestorers();
    gDescriptor = fileno(in_);
    struct termios raw;
    // When the settings cannot be read, nothing is changed and the character is read in normal
    // line mode.
    if (tcgetattr(gDescriptor, &gSaved) != 0) {
        return std::fgetc(in_);
    }
    raw = gSaved;
    // Only canonical mode is turned off, so echo stays as it was; VMIN 1 with VTIME 0 makes read
    // wait for exactly one byte.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // Set before tcsetattr, so a signal that arrives between the two still restores the terminal.
    gChanged = 1;
    tcsetattr(gDescriptor, TCSANOW, &raw);
    unsigned char c = 0;
    const ssize_t got = read(gDescriptor, &c, 1);
    Restore();
    // A failed read or one of 0 bytes gives -1, the same as the end of input.
    return got == 1 ? c : -1;
}

std::optional<std::string> ConsoleInput::ReadLine(size_t limit, bool &tooLong) {
    std::string line;
    int c = std::fgetc(in_);
    if (c == EOF) {
        return std::nullopt;
    }
    // A last line without a line feed is still returned; nullopt comes only when the end of input
    // is hit at once.
    for (; c != EOF && c != '\n'; c = std::fgetc(in_)) {
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    // limit only sets the flag; the whole line is returned either way.
    tooLong = line.size() > limit;
    return line;
}

std::optional<std::string> ConsoleInput::ReadWord(size_t limit) {
    bool tooLong = false;
    const auto line = ReadLine(static_cast<size_t>(-1), tooLong);
    if (!line) {
        return std::nullopt;
    }
    size_t begin = 0;
    while (begin < line->size() && IsSpace((*line)[begin])) {
        ++begin;
    }
    size_t end = begin;
    // Stops at the first space or after limit characters and drops the rest of the line, e.g.
    // limit 15 turns "  system  x" into "system".
    while (end < line->size() && !IsSpace((*line)[end]) && end - begin < limit) {
        ++end;
    }
    return line->substr(begin, end - begin);
}

} // namespace vrdn::ambrosk
