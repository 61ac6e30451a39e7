/*
 * Pauses while holding one process-wide mutex, and tells the test seam when the port's pause
 * starts and ends.
 */
#include "RomPause.h"

#include <mutex>

#include "TestSeams.h"
#include "Timing.h"

namespace {

std::mutex &RomPauseLock() {
    static std::mutex lock;
    return lock;
}

} // namespace

namespace kestrant {

void RomPause(unsigned port, uint32_t milliseconds) {
    std::lock_guard<std::mutex> guard(RomPauseLock());
    seams::NoteRomPause(port, true);
    Pause(milliseconds);
    seams::NoteRomPause(port, false);
}

} // namespace kestrant
