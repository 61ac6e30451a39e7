#pragma once
#include <cstdint>
#include <string>

namespace rfcal {

// Colours are COLORREF values, 0x00BBGGRR; the default stands for a system
// colour chosen when painting.
using ColorRef = std::uint32_t;
inline constexpr ColorRef kClrDefault = 0xFF000000u;

// DrawText flags of a cell: vertically centred single line with an end
// ellipsis; the low two bits carry the column's alignment.
inline constexpr std::uint32_t kDtCenter = 0x0001;
inline constexpr std::uint32_t kDtRight = 0x0002;
inline constexpr std::uint32_t kDtCellText = 0x8024;

inline constexpr std::uint32_t kIldNormal = 0;
inline constexpr std::uint32_t kIldBlend50 = 4;
inline constexpr std::uint32_t kDfcsChecked = 0x0400;
inline constexpr std::uint32_t kEdgeSunken = 10;

// One cell as the list's parent describes it. The list keeps one record and
// refills it for every question; painting works on a copy.
struct CellInfo {
    std::string text;
    std::string toolTip;
    bool noSelect = false;
    bool editable = false;
    bool bold = false;
    bool italic = false;
    std::uint32_t format = kDtCellText;
    int image = -1;
    const void *imageList = nullptr; // the list's own image list, not owned
    bool imagePlain = true;
    bool imageCentred = false;
    std::uint32_t imageSelStyle = kIldBlend50;
    std::uint32_t checkState = 0;
    bool checkBox = false;
    bool checkCentred = false;
    bool checkPlain = true;
    int progressMax = -1;
    int progressPos = 0;
    ColorRef progressColor = kClrDefault;
    ColorRef progressTextColor = kClrDefault;
    std::uint32_t progressEdge = kEdgeSunken;
    int row = 0;
    int column = 0;
    bool selected = false;
    bool hot = false;

    // Back to the defaults; the tooltip text stays.
    void Reset();
};

} // namespace rfcal
