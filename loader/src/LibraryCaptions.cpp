/*
 * Looks up user-facing text by id. A caption table loaded from a file is checked first, and a
 * built-in table of fallback texts second. The table and its mutex are function-local statics, and
 * loading and lookup share that mutex. The two Show functions put a looked-up title over the given
 * text through the current user notifier.
 */
#include "LibraryCaptions.h"

#include <mutex>

#include "kestrant/AppInfo.h"
#include "kestrant/IUserNotifier.h"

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

std::mutex &TableMutex() {
    static std::mutex mutex;
    return mutex;
}

AppInfo &Table() {
    static AppInfo table;
    return table;
}

} // namespace

void LoadLibraryCaptions(const std::string &path) {
    std::lock_guard<std::mutex> guard(TableMutex());
    Table().LoadCaption(path);
}

std::string LibraryText(uint32_t id) {
    {
        std::lock_guard<std::mutex> guard(TableMutex());
        // A caption key holds kMessageKeyHigh in its upper 32 bits and the id in its lower 32. The
        // lock ends before the built-in search, because that table is constant.
        if (const char *text = Table().GetString(AppInfo::kMessageKeyHigh << 32 | id)) {
            return text;
        }
    }
    for (const BuiltInText &entry : kBuiltInTexts) {
        if (entry.id == id) {
            return entry.text;
        }
    }
    // An id found in neither table gives an empty string.
    return {};
}

void ShowPreparationError(const std::string &text) {
    UserNotifier().ShowError(LibraryText(kTextPreparationTitle), text);
}

void ShowVariantsError(const std::string &text) {
    UserNotifier().ShowError(LibraryText(kTextVariantsTitle), text);
}

} // namespace kestrant
