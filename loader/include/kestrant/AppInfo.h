#pragma once
// The texts of the user interface in the operator's language, loaded from a
// language file ("<hex key>==<text>" per line), and a few shell helpers.

#include <cstddef>
#include <cstdint>
#include <string>

#include "kestrant/Export.h"
#include "kestrant/ICaptionWindow.h"

struct CaptionEntry {
    static constexpr size_t kTextSize = 264;
    uint64_t key = 0;          // 0 marks the end of the loaded entries
    char text[kTextSize] = {}; // NUL-terminated
};

class KESTRANT_API AppInfo {
public:
    static constexpr size_t kEntryCount = 80;
    static constexpr size_t kMaxLineLength = 259;
    // High half of the keys of message texts; control captions have 0 there.
    static constexpr uint64_t kMessageKeyHigh = 0xF;

    // Clears the table and loads the file: 1 at its end, 0 when it cannot be
    // opened or read.
    int LoadCaption(const std::string &path);
    // The text of the first entry with key, up to the first empty entry; null
    // when there is none.
    const char *GetString(uint64_t key) const;
    // Whether every message the library and the station need has a text.
    bool CheckString() const;
    // Sets each child control's text from the entry keyed by its control id.
    void SetWindowCaption(ICaptionWindow &window) const;
    // The system's name, release, version and machine.
    static std::string GetWinVer();

    // Shell helpers; nothing in the tool set calls them.
    bool OpenDM();
    bool OpenCmdline(std::string &folder);
    bool OpenOstmark(const std::string &parameters);
    bool OpenHelp(const std::string &file);
    bool RestUSBNum();
    bool SystemUSBFix();

private:
    int SetContrlCaption(ICaptionWindow &window, size_t child, unsigned controlId) const;

    CaptionEntry m_Entries[kEntryCount];
};
