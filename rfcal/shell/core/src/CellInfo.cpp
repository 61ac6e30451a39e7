/*
 * Clears a cell back to its defaults but keeps its tooltip text.
 */
#include "rfcal/CellInfo.h"

namespace rfcal {

void CellInfo::Reset() {
    std::string keptTip = std::move(toolTip);
    *this = CellInfo{};
    toolTip = std::move(keptTip);
}

} // namespace rfcal
