#pragma once
// Language files for tests: every required message as "T<low hex>", so a
// test sees which text went where.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kestrant/AppInfo.h"
#include "vrdn/testing/TempDir.h"

namespace tarrowin::fakes {

inline std::vector<uint32_t> RequiredMessages() {
    std::vector<uint32_t> lows;
    const std::pair<uint32_t, uint32_t> ranges[] = {{0x10000001, 0x10000006}, {0x10000011, 0x10000013},
                                                    {0x10000021, 0x10000026}, {0x10000031, 0x1000003E},
                                                    {0x11000001, 0x11000001}, {0x11000011, 0x11000012},
                                                    {0x11000021, 0x11000026}, {0x12000001, 0x12000002},
                                                    {0x12000011, 0x12000016}, {0x12000021, 0x12000024}};
    for (const auto &[first, last] : ranges) {
        for (uint32_t low = first; low <= last; ++low) {
            lows.push_back(low);
        }
    }
    return lows;
}

// "T" and the low half in hex: the text a test expects for a message key.
inline std::string T(uint64_t key) {
    char text[32];
    std::snprintf(text, sizeof text, "T%X", static_cast<unsigned>(key & 0xFFFFFFFF));
    return text;
}

// One language line: keys are written in hexadecimal.
inline std::string Line(uint64_t key, const std::string &text) {
    char head[32];
    std::snprintf(head, sizeof head, "%llx==", static_cast<unsigned long long>(key));
    return head + text + "\n";
}

// captionLines come first (control entries), then every message.
inline std::string LanguageText(const std::string &captionLines = "", bool messages = true) {
    std::string text = captionLines;
    if (messages) {
        for (uint32_t low : RequiredMessages()) {
            char line[64];
            std::snprintf(line, sizeof line, "f%x==T%X\n", low, low);
            text += line;
        }
    }
    return text;
}

inline AppInfo LoadedTexts(const std::string &captionLines = "") {
    vrdn::testing::TempDir dir;
    AppInfo table;
    table.LoadCaption(dir.WriteFile("t.lng", LanguageText(captionLines)).string());
    return table;
}

} // namespace tarrowin::fakes
