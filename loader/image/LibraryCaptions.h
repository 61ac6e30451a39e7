#pragma once
// The library's own caption table: the texts of the image preparation's
// message boxes in the operator's language, loaded at "Start", with plain
// English texts for ids the language file lacks.

#include <cstdint>
#include <mutex>
#include <string>

#include "kestrant/AppInfo.h"

namespace kestrant {

// Message ids (the key is 0xF in the high half and the id in the low half).
constexpr uint32_t kTextSimg2imgMissing = 0x12000001;
constexpr uint32_t kTextSimg2imgTimeout = 0x12000002;
constexpr uint32_t kTextNoName = 0x12000011;
constexpr uint32_t kTextNoStartAddress = 0x12000013;
constexpr uint32_t kTextFileFailed = 0x12000014;
constexpr uint32_t kTextPreparationTitle = 0x12000015;
constexpr uint32_t kTextProfileNotLoaded = 0x12000016;
constexpr uint32_t kTextVariantsTitle = 0x12000021;
constexpr uint32_t kTextVariantsEntry = 0x12000024;

class LibraryCaptions {
public:
    // Replaces the table with the language file's texts (an unreadable file
    // leaves only the built-in texts).
    void Load(const std::string &path);
    std::string Text(uint32_t id) const;

private:
    mutable std::mutex m_Mutex;
    AppInfo m_Table;
};

} // namespace kestrant
