#pragma once
#include <cstddef>
#include <cstdint>

namespace vrdn::sysparm {

// The parameter area: the independent image at its start, the dependent
// image at 0x20000, zeros everywhere else.
inline constexpr std::size_t kAreaSize = 0x420000;
inline constexpr std::size_t kIndependentOffset = 0;
inline constexpr std::size_t kIndependentSize = 72240;
inline constexpr std::size_t kDependentOffset = 0x20000;
inline constexpr std::size_t kDependentSize = 5910;

enum class ImageKind : uint8_t { Independent, Dependent, Area };

constexpr std::size_t ImageStart(ImageKind kind) {
    return kind == ImageKind::Dependent ? kDependentOffset : kIndependentOffset;
}
constexpr std::size_t ImageSize(ImageKind kind) {
    return kind == ImageKind::Independent ? kIndependentSize
           : kind == ImageKind::Dependent ? kDependentSize
                                          : kAreaSize;
}

// Byte-order hooks: the image is little-endian like the host, so each gives
// its argument back; they keep one place for a conversion on another host.
constexpr uint16_t ToImageU16(uint16_t v) { return v; }
constexpr int16_t ToImageS16(int16_t v) { return v; }
constexpr uint32_t ToImageU32(uint32_t v) { return v; }
constexpr int32_t ToImageS32(int32_t v) { return v; }

} // namespace vrdn::sysparm
