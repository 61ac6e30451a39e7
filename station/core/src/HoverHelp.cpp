/*
 * Maps a cursor position to the help text id of the first area that strictly contains it. Areas
 * are checked in a fixed order, so where they overlap the earlier one wins. The apply area is
 * widened by a margin on every side, and no match gives no text.
 */
#include "tarrowin/HoverHelp.h"

#include "tarrowin/TextIds.h"

namespace tarrowin {

namespace {
bool StrictlyInside(const WinRect &r, int x, int y) {
    return x > r.left && x < r.right && y > r.top && y < r.bottom;
}
} // namespace

std::optional<uint64_t> HoverText(const HoverAreas &areas, int x, int y) {
    if (StrictlyInside(areas.imagePath, x, y)) {
        return text::kHelpImagePath;
    }
    if (StrictlyInside(areas.afterDownload, x, y)) {
        return text::kHelpAfterDownload;
    }
    if (StrictlyInside(areas.downloadMode, x, y)) {
        return text::kHelpDownloadMode;
    }
    if (StrictlyInside(areas.portAssignment, x, y)) {
        return text::kHelpPortAssignment;
    }
    const int m = HoverAreas::kApplyMargin;
    const WinRect apply{areas.apply.left - m, areas.apply.top - m, areas.apply.right + m,
                        areas.apply.bottom + m};
    if (StrictlyInside(apply, x, y)) {
        return text::kHelpApply;
    }
    return std::nullopt;
}

} // namespace tarrowin
