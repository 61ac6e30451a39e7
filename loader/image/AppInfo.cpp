/*
 * Loads a caption file of "key==text" lines into a fixed table, finds texts by 64-bit key, and
 * checks that every required message key is present. It sets the texts of a window's children from
 * the control entries. It also offers system actions: starting the ostmark program beside the
 * library or the desktop opener, removing the USB mapping file, and reporting that no device
 * manager or command window can be opened. LoadCaption fills the table that all the lookups read.
 */
#include "kestrant/AppInfo.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "LibraryContext.h"
#include "LibraryLog.h"
#include "PathText.h"
#include "kestrant/IUserNotifier.h"
#include "vrdn/platform/process.h"
#include "vrdn/platform/program.h"
#include "vrdn/platform/state_dir.h"

namespace {

constexpr const char *kOstmarkProgram = "ostmark";
constexpr const char *kOpener = "/usr/bin/xdg-open";
constexpr const char *kDeviceManagerFailure = "Fail to open device manager";

struct KeyRange {
    uint32_t first;
    uint32_t last;
};

// The message texts the station and the library look up.
constexpr KeyRange kRequiredMessages[] = {
    {0x10000001, 0x10000005}, {0x10000011, 0x10000013}, {0x10000021, 0x10000026}, {0x10000031, 0x1000003E},
    {0x11000001, 0x11000001}, {0x11000011, 0x11000012}, {0x11000021, 0x11000026}, {0x12000001, 0x12000002},
    {0x12000011, 0x12000016}, {0x12000021, 0x12000024},
};

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// "<hex key>==<text>": false when the key cannot be read.
bool ParseLine(const std::string &line, CaptionEntry &entry) {
    // Only the first "==" splits the line, so the text may itself hold "==": "1A==a==b" gives key
    // 0x1A and text "a==b".
    const size_t separator = line.find("==");
    if (separator == std::string::npos) {
        return false;
    }
    std::string keyText = line.substr(0, separator);
    size_t start = keyText.find_first_not_of(" \t");
    if (start == std::string::npos) {
        return false;
    }
    keyText.erase(0, start);
    if (keyText.size() > 2 && keyText[0] == '0' && (keyText[1] == 'x' || keyText[1] == 'X')) {
        keyText.erase(0, 2);
    }
    // For "0x  ==t" the key text is "  " once "0x" is gone. find_last_not_of gives npos, npos + 1
    // wraps to 0, and erase(0) empties the text, so the line is refused.
    const size_t end = keyText.find_last_not_of(" \t");
    keyText.erase(end + 1);
    if (keyText.empty() || keyText.size() > 16) {
        return false;
    }
    for (char c : keyText) {
        if (!IsHexDigit(c)) {
            return false;
        }
    }
    uint64_t key = 0;
    if (!kestrant::ReadHexNumber(keyText, key)) {
        return false;
    }
    const std::string text = line.substr(separator + 2);
    entry.key = key;
    // At most kTextSize - 1 characters are kept, which leaves room for the terminating zero.
    const size_t length = std::min(text.size(), CaptionEntry::kTextSize - 1);
    std::memcpy(entry.text, text.data(), length);
    entry.text[length] = '\0';
    return true;
}

} // namespace

ICaptionWindow::~ICaptionWindow() = default;

int AppInfo::LoadCaption(const std::string &path) {
    // Every slot is cleared first, so nothing from an earlier file survives a shorter file or an
    // open that fails.
    for (CaptionEntry &entry : m_Entries) {
        entry = CaptionEntry{};
    }
    std::ifstream in(path);
    if (!in) {
        return 0;
    }
    size_t next = 0;
    std::string line;
    while (std::getline(in, line)) {
        // Lines ending in CR LF lose the CR, so it does not end up in the text.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.size() > kMaxLineLength) {
            line.resize(kMaxLineLength);
        }
        if (line.empty()) {
            continue;
        }
        // Lines past kEntryCount are read and dropped. A line whose key cannot be read still uses
        // up a slot.
        if (next < kEntryCount) {
            ParseLine(line, m_Entries[next]); // an unreadable key leaves its entry empty
            ++next;
        }
    }
    // Reaching the end of the file gives 1; only a stream error gives 0.
    return in.bad() ? 0 : 1;
}

const char *AppInfo::GetString(uint64_t key) const {
    for (const CaptionEntry &entry : m_Entries) {
        // The scan stops at the first slot with key 0, whether unused or left by a refused line,
        // so entries after such a slot are never returned.
        if (entry.key == 0) {
            break;
        }
        if (entry.key == key) {
            return entry.text;
        }
    }
    return nullptr;
}

bool AppInfo::CheckString() const {
    for (const KeyRange &range : kRequiredMessages) {
        for (uint32_t low = range.first; low <= range.last; ++low) {
            // Each key joins kMessageKeyHigh in the upper 32 bits with one low value. The first
            // range, 0x10000001 to 0x10000005, asks for five keys; the table asks for 49 keys in
            // all.
            if (!GetString((kMessageKeyHigh << 32) | low)) {
                return false;
            }
        }
    }
    return true;
}

void AppInfo::SetWindowCaption(ICaptionWindow &window) const {
    for (size_t child = 0; child < window.ChildCount(); ++child) {
        SetContrlCaption(window, child, window.ChildId(child));
    }
}

int AppInfo::SetContrlCaption(ICaptionWindow &window, size_t child, unsigned controlId) const {
    for (const CaptionEntry &entry : m_Entries) {
        // Control entries have zero upper bits, so a control is found only if its entry comes
        // before the first message entry in the file. Only the low 32 bits are compared with
        // controlId.
        if (entry.key == 0 || (entry.key >> 32) != 0) {
            break; // control entries come first
        }
        if (static_cast<uint32_t>(entry.key) == controlId) {
            window.SetChildText(child, entry.text);
            return 1;
        }
    }
    return 0;
}

// Joins the uname fields with spaces. The result is empty if uname fails.
std::string AppInfo::GetWinVer() {
    struct utsname name {};
    if (uname(&name) != 0) {
        return {};
    }
    return std::string(name.sysname) + " " + name.release + " " + name.version + " " + name.machine;
}

bool AppInfo::OpenDM() {
    kestrant::LibraryContext::Default().Log(kestrant::kSeverityWarning,
                                            "OpenDM: no device manager to open on this system.");
    // The user sees the error through the installed notifier, and the call always returns false.
    UserNotifier().ShowError("Error", kDeviceManagerFailure);
    return false;
}

bool AppInfo::OpenCmdline(std::string &) {
    kestrant::LibraryContext::Default().Log(kestrant::kSeverityWarning,
                                            "OpenCmdline: no command window to open on this system.");
    return false;
}

bool AppInfo::OpenOstmark(const std::string &parameters) {
    const std::string program = vrdn::platform::ProgramFolder() + "/" + kOstmarkProgram;
    std::vector<std::string> argv{program};
    // Parameters are split at whitespace with no quoting, so one argument cannot hold a space.
    std::istringstream words(parameters);
    std::string word;
    while (words >> word) {
        argv.push_back(word);
    }
    return vrdn::platform::StartProgram(program, argv);
}

bool AppInfo::OpenHelp(const std::string &file) {
    if (file.empty()) {
        return false;
    }
    // The file name reaches the opener as one argument.
    return vrdn::platform::StartProgram(kOpener, {kOpener, file});
}

bool AppInfo::RestUSBNum() {
    std::error_code error;
    // The error is ignored: the result is true whether the file was removed, was absent or could
    // not be removed.
    std::filesystem::remove(vrdn::platform::UsbMappingFilePath(), error);
    return true;
}

bool AppInfo::SystemUSBFix() {
    (void)GetWinVer();
    return true;
}
