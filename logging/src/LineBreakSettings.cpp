/*
 * Reads the [Logging] line-break settings from the program's ini file and applies them to
 * messages. Read picks the mode from the Replace key and reads the Newline and Carriage
 * replacements only in Replace mode; Clean copies a message only when it holds a line break and
 * the mode changes it.
 */
#include "LineBreakSettings.h"

#include <strings.h>

#include "vrdn/platform/ini.h"
#include "vrdn/platform/program.h"

namespace ostrel {
namespace {

constexpr const char *kSection = "Logging";
constexpr size_t kReplaceSize = 10;
constexpr size_t kBreakSize = 8;
constexpr const char *kDefaultNewline = "[lf]";
constexpr const char *kDefaultCarriage = "[cr]";

// A read fails when the value fills the buffer: it may have been cut.
bool ReadValue(const std::string &iniPath, const char *key, char *out, size_t size) {
    if (iniPath.empty()) {
        return false;
    }
    size_t count = vrdn::platform::IniReadString(kSection, key, "", out, size, iniPath);
    // A count reaching size - 1 is treated as possibly cut: with the ten-byte Replace buffer, a
    // nine-character value fails.
    return count < size - 1;
}

std::string ReadBreak(const std::string &iniPath, const char *key, const char *fallback) {
    char value[kBreakSize] = {};
    // Only a value filling the eight-byte buffer (seven characters or more) takes the fallback;
    // the read's own default is empty.
    return ReadValue(iniPath, key, value, sizeof value) ? std::string(value) : std::string(fallback);
}

// Replaces every c by with; the search goes on behind the inserted text, so a
// replacement holding c itself cannot loop.
void ReplaceAll(std::string &text, char c, std::string_view with) {
    // For example "a\nb" with "[lf]": found at 1, replaced, and the search resumes at 5, which is
    // past the inserted text.
    for (size_t pos = text.find(c); pos != std::string::npos; pos = text.find(c, pos + with.size())) {
        text.replace(pos, 1, with);
    }
}

} // namespace

LineBreakSettings LineBreakSettings::Read(const LineBreakSettings &previous) {
    const std::string iniPath = vrdn::platform::ProgramIniPath();
    char replace[kReplaceSize] = {};
    if (!ReadValue(iniPath, "Replace", replace, sizeof replace)) {
        return previous;
    }
    LineBreakSettings settings;
    // Any other Replace value, an empty one included, leaves mode None, which turns cleaning off.
    if (strcasecmp(replace, "replace") == 0) {
        settings.mode = Mode::Replace;
        settings.newline = ReadBreak(iniPath, "Newline", kDefaultNewline);
        settings.carriage = ReadBreak(iniPath, "Carriage", kDefaultCarriage);
    } else if (strcasecmp(replace, "remove") == 0) {
        settings.mode = Mode::Remove;
    }
    return settings;
}

std::string_view LineBreakSettings::Clean(std::string_view message, std::string &storage) const {
    // A message with no CR or LF is returned as it is, and storage is not touched.
    if (mode == Mode::None || message.find_first_of("\r\n") == std::string_view::npos) {
        return message;
    }
    storage.assign(message);
    ReplaceAll(storage, '\n', mode == Mode::Replace ? std::string_view(newline) : std::string_view());
    ReplaceAll(storage, '\r', mode == Mode::Replace ? std::string_view(carriage) : std::string_view());
    return storage;
}

} // namespace ostrel
