// The composition root of the job and image code: one context for the
// process, and the exported notifier functions as a shim over it.

#include <cstdio>

#include "LibraryContext.h"
#include "NotifierSlot.h"
#include "kestrant/ImageInfo.h"

namespace kestrant {

namespace {

constexpr const char *kSystemToolFolder = "/usr/bin";

NotifierSlot &DefaultNotifier() {
    static NotifierSlot slot;
    return slot;
}

} // namespace

const LibraryContext &LibraryContext::Default() {
    static LibraryCaptions captions;
    static const LibraryContext context(
        ImageInfo::sAppPath, ImageInfo::sBaseFolder, DefaultNotifier(),
        [](int, const std::string &text) { std::fprintf(stderr, "[PortNA]Kestrant->%s\n", text.c_str()); },
        captions, {kSystemToolFolder});
    return context;
}

} // namespace kestrant

void SetUserNotifier(IUserNotifier *notifier) { kestrant::DefaultNotifier().Install(notifier); }

IUserNotifier &UserNotifier() { return kestrant::DefaultNotifier().Current(); }
