/*
 * Pads a canonical name with trailing blanks to bandPadTo when it starts with "RfBandParams[", and
 * to padTo otherwise. Names already that long stay unchanged, as does every name under a width of
 * 0.
 */
#include "rfcal/NamePolicy.h"

namespace rfcal {

std::string NamePolicy::DisplayName(std::string_view canonical) const {
    const std::size_t width = canonical.starts_with("RfBandParams[") ? bandPadTo : padTo;
    std::string name(canonical);
    if (name.size() < width) {
        name.append(width - name.size(), ' ');
    }
    return name;
}

} // namespace rfcal
