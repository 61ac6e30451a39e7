#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vrdn::dunmarl::testing {

struct AifRegion {
    AifRegion(std::string regionName, std::uint32_t load, std::string bytes,
              std::optional<std::uint32_t> sizeWord = std::nullopt)
        : name(std::move(regionName)), loadAddress(load), data(std::move(bytes)), declaredSize(sizeWord) {}

    std::string name; // written as given into the 32-byte field (cut at 32, NUL-filled)
    std::uint32_t loadAddress = 0;
    std::string data;
    std::optional<std::uint32_t> declaredSize; // size word when it differs from the data
};

// Builds an AIF file: the 128-byte header, the root data, then each region's
// header and data, chained in the order given.
struct AifBuilder {
    std::uint32_t entryPoint = 0x8000;
    std::uint32_t imageBase = 0x1000;
    std::uint32_t codeSize = 0;
    std::uint32_t dataSize = 0;
    std::string rootData; // code then data
    std::vector<AifRegion> regions;
    std::optional<std::size_t> lastPointsTo;  // the last header's next offset leads back to this region
    std::optional<std::uint32_t> firstOffset; // overrides the word at 0x38

    std::string Bytes() const;
};

} // namespace vrdn::dunmarl::testing
