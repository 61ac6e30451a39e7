/*
 * Builds the fixed, null-terminated argument vector passed to the preprocessor. The constructor
 * fills every slot with an option that has no effect, and Load replaces the define and include
 * slots from a text file of one option per line. SetSource copies the file name into its own
 * buffer, whose address sits in the source slot. Fill keeps each text in texts_ and points the
 * vector entry at it.
 */
#include "BuildEnvironment.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "vrdn/platform/debug.h"

namespace vrdn::sysparm {

namespace {
std::string Trimmed(const std::string &line) {
    // Spaces, tabs and carriage returns are cut, so lines from a file with CRLF endings still
    // match "-D" and "-I".
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

// What a define or include slot holds when the file gives it nothing.
std::string BlankDefine(std::size_t slot) { return "-D__SYSPARM_SLOT" + std::to_string(slot) + "__"; }
// A folder that cannot exist: the preprocessor accepts it silently.
std::string BlankInclude(std::size_t slot) { return "-I/nonexistent/sysparm-slot" + std::to_string(slot); }
} // namespace

std::string BuildEnvironment::ConfigFileName() {
    // A set, non-empty VRDN_SYSPARM_BUILDENV wins. Otherwise the file is looked for beside the
    // shared object that holds this code, as dladdr reports it.
    if (const char *chosen = std::getenv("VRDN_SYSPARM_BUILDENV"); chosen != nullptr && *chosen != '\0') {
        return chosen;
    }
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&BuildEnvironment::Instance), &info) != 0 &&
        info.dli_fname != nullptr) {
        std::string path = info.dli_fname;
        const auto slash = path.rfind('/');
        // A path without a slash leaves only the bare file name, which is then read from the
        // current directory.
        return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) +
               "sorvind-buildenv.txt";
    }
    return "sorvind-buildenv.txt";
}

BuildEnvironment &BuildEnvironment::Instance() {
    static BuildEnvironment environment;
    return environment;
}

BuildEnvironment::BuildEnvironment() {
    // Entry 0 stands where a program name stands and is skipped by the preprocessor.
    Fill(0, "-D__SORVIND_SYSPARM__");
    for (std::size_t i = 0; i < kDefines; ++i) {
        Fill(kFirstDefine + i, BlankDefine(kFirstDefine + i));
    }
    for (std::size_t i = 0; i < kIncludes; ++i) {
        Fill(kFirstInclude + i, BlankInclude(kFirstInclude + i));
    }
    Fill(kOutputSlot, "-ogen_sysparm.txt");
    // The source slot points at source_ rather than at a texts_ entry, so SetSource changes it
    // without touching the vector.
    vector_[kSourceSlot] = source_.data();
    // The entry at index 181 ends the vector.
    vector_[kEntries] = nullptr;
}

void BuildEnvironment::Load(const std::string &configFile) {
    std::size_t defines = 0;
    std::size_t includes = 0;
    std::ifstream file(configFile);
    std::string line;
    // A file that cannot be opened yields no lines, so every slot ends blank.
    while (std::getline(file, line)) {
        const std::string option = Trimmed(line);
        if (option.empty() || option[0] == '#') {
            continue;
        }
        // A bare "-D" or "-I" counts as neither and is skipped with a debug message, as are lines
        // beyond 124 defines or 54 includes.
        const bool isDefine = option.rfind("-D", 0) == 0 && option.size() > 2;
        const bool isInclude = option.rfind("-I", 0) == 0 && option.size() > 2;
        if (isDefine && defines < kDefines) {
            Fill(kFirstDefine + defines++, option);
        } else if (isInclude && includes < kIncludes) {
            Fill(kFirstInclude + includes++, option);
        } else {
            vrdn::platform::DebugOutputF("sorvind: build environment line skipped: %s\n", option.c_str());
        }
    }
    // Unused slots are blanked again so that options from an earlier Load do not linger.
    for (; defines < kDefines; ++defines) {
        Fill(kFirstDefine + defines, BlankDefine(kFirstDefine + defines));
    }
    for (; includes < kIncludes; ++includes) {
        Fill(kFirstInclude + includes, BlankInclude(kFirstInclude + includes));
    }
    loaded_ = true;
}

void BuildEnvironment::Fill(std::size_t slot, const std::string &text) {
    texts_[slot] = text;
    // The pointer is taken again after each assignment, since assigning can move the string's
    // characters.
    vector_[slot] = texts_[slot].data();
}

void BuildEnvironment::SetSource(const char *name) {
    // Names of 1000 characters or more are cut to 999 and always end with a null.
    std::strncpy(source_.data(), name, source_.size() - 1);
    source_[source_.size() - 1] = '\0';
}

} // namespace vrdn::sysparm
