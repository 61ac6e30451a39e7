#pragma once
// The configuration dialog's hover help: which help text the cursor asks for.

#include <cstdint>
#include <optional>

#include "tarrowin/GridGeometry.h"

namespace tarrowin {

// Screen rectangles of the dialog's help areas, taken when it is shown.
struct HoverAreas {
    static constexpr int kApplyMargin = 2;
    WinRect imagePath;
    WinRect afterDownload;
    WinRect downloadMode;
    WinRect portAssignment;
    WinRect apply;
};

// The key of the help text for a cursor at (x, y) in screen coordinates;
// none outside every area (the hint line then stays as it is).
std::optional<uint64_t> HoverText(const HoverAreas &areas, int x, int y);

} // namespace tarrowin
