#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace rfcal {

// How a listing shows the canonical name of a field: the old flat layouts pad
// names with blanks so the dump's tabs line up, the later ones do not.
struct NamePolicy {
    std::size_t padTo = 0;     // 0: no padding
    std::size_t bandPadTo = 0; // for "RfBandParams[b]." names

    std::string DisplayName(std::string_view canonical) const;
};

inline constexpr NamePolicy kUnpadded{};
inline constexpr NamePolicy kVer1Names{23, 23};
inline constexpr NamePolicy kVer2Names{29, 29};
// Version 3 formats band names from a 48-character text holding "%d", so
// once the band digit replaces it they are one character shorter.
inline constexpr NamePolicy kVer3Names{48, 47};

} // namespace rfcal
