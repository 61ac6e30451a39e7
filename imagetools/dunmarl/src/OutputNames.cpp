/*
 * Derives the dump's output file names from the AIF path, and tests a region name before it goes
 * into one.
 */
#include "OutputNames.h"

namespace vrdn::dunmarl {

namespace {
constexpr const char *kImageExtension = ".img";
}

OutputNames OutputNames::For(const std::string &aifPath) {
    const std::size_t slash = aifPath.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = aifPath.find_last_of('.');
    OutputNames names;
    // A dot before the last slash belongs to a folder, so "dir.v/image" keeps its whole path as
    // the stem, while "dir/image.aif" gives "dir/image".
    names.stem = dot == std::string::npos || dot < nameStart ? aifPath : aifPath.substr(0, dot);
    names.mainImage = names.stem + kImageExtension;
    return names;
}

std::string OutputNames::RegionImage(const std::string &regionName) const {
    return stem + "_" + regionName + kImageExtension;
}

// Gives false for any slash, backslash or "..", as in "../evil" or "sub/x".
bool IsPlainRegionName(const std::string &name) {
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

} // namespace vrdn::dunmarl
