#pragma once
#include <string>

namespace vrdn::dunmarl {

// Names of the files a dump writes, all in the AIF file's folder: the stem is
// folder + file name up to its last dot (the whole name without one).
struct OutputNames {
    std::string stem;
    std::string mainImage; // stem + ".img"

    static OutputNames For(const std::string &aifPath);
    std::string RegionImage(const std::string &regionName) const; // stem + "_" + name + ".img"
};

// A region name comes from inside the file: it must name a file in the
// AIF file's folder and nowhere else.
bool IsPlainRegionName(const std::string &name);

} // namespace vrdn::dunmarl
