/*
 * Gives message texts by id, taken first from the loaded language table and then from a built-in
 * English list, with an empty string for ids found in neither. Load and each table lookup hold the
 * same mutex, so a reload never overlaps a read.
 */
#include "LibraryCaptions.h"

namespace kestrant {

namespace {

struct BuiltInText {
    uint32_t id;
    const char *text;
};

constexpr BuiltInText kBuiltInTexts[] = {
    {kTextSimg2imgMissing, "simg2img is missing from the program folder."},
    {kTextSimg2imgTimeout, "simg2img did not finish within 5 minutes."},
    {kTextNoName, "A partition of the download profile has no name."},
    {kTextNoStartAddress, "A partition to be written has no start address."},
    {kTextFileFailed, "is missing or could not be prepared."},
    {kTextPreparationTitle, "Image preparation"},
    {kTextProfileNotLoaded, "The download profile could not be loaded."},
    {kTextVariantsTitle, "Variants file"},
    {kTextVariantsEntry, "cannot be applied from the variants file."},
};

} // namespace

void LibraryCaptions::Load(const std::string &path) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_Table.LoadCaption(path);
}

std::string LibraryCaptions::Text(uint32_t id) const {
    {
        std::lock_guard<std::mutex> guard(m_Mutex);
        // The key has kMessageKeyHigh in the upper 32 bits and the id in the lower; the text is
        // copied into the result while the lock is still held.
        if (const char *text = m_Table.GetString(AppInfo::kMessageKeyHigh << 32 | id)) {
            return text;
        }
    }
    for (const BuiltInText &entry : kBuiltInTexts) {
        if (entry.id == id) {
            return entry.text;
        }
    }
    return {};
}

} // namespace kestrant
