#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vrdn::dunmarl {

// The words of the 128-byte AIF header that the dump uses (big-endian in the
// file). Nothing in it is checked: there is no signature.
struct AifHeader {
    static constexpr std::size_t kSize = 128;

    std::uint32_t entryPoint = 0;
    std::uint32_t codeSize = 0;
    std::uint32_t dataSize = 0;
    std::uint32_t imageBase = 0;
    std::uint32_t firstRegionOffset = 0; // 0: no further regions

    static AifHeader Decode(const std::array<std::uint8_t, kSize> &bytes);
};

// A region header of the chain; the region's data follows it directly.
struct RegionHeader {
    static constexpr std::size_t kSize = 44;
    static constexpr std::size_t kNameField = 32;

    std::uint32_t nextOffset = 0; // 0 ends the chain
    std::uint32_t loadAddress = 0;
    std::uint32_t size = 0;
    std::string name; // up to the first NUL within the first 31 bytes

    static RegionHeader Decode(const std::array<std::uint8_t, kSize> &bytes);
};

// One region of the image as the dump handles it.
struct RegionEntry {
    std::uint64_t dataOffset = 0;
    std::uint32_t loadAddress = 0;
    std::uint32_t size = 0;
    std::string name;
};

inline constexpr const char *kRootName = "ROOT";
inline constexpr const char *kRootDataName = "ROOT-DATA";

} // namespace vrdn::dunmarl
