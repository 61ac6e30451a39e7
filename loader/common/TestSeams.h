#pragma once
// Where tests look into the library. The functions are weak references that
// only the test tree's kestrant_testing library defines: in the product they
// stay unresolved, nothing is exported for them and every call is skipped.

#include <cstddef>

#define KESTRANT_SEAM __attribute__((weak, visibility("default")))

namespace kestrant::seams {

// The loader manager's list now holds count loaders.
KESTRANT_SEAM void LoaderCountChanged(size_t count);
// True makes the transfer buffer of bytes fail as if memory had run out.
KESTRANT_SEAM bool FailAllocation(size_t bytes);
// Under the ROM pause lock: the pause of port begins (entering) or ends.
KESTRANT_SEAM void RomPauseChanged(unsigned port, bool entering);

inline void NoteLoaderCount(size_t count) {
    if (LoaderCountChanged)
        LoaderCountChanged(count);
}
inline bool AllocationFails(size_t bytes) { return FailAllocation && FailAllocation(bytes); }
inline void NoteRomPause(unsigned port, bool entering) {
    if (RomPauseChanged)
        RomPauseChanged(port, entering);
}

} // namespace kestrant::seams
