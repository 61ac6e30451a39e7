#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "ImageLayout.h"

namespace vrdn::sysparm {

// Checked access to one image of the parameter area. Every store of the
// compiler goes through here, so no store can leave its image: an access
// outside it is refused (false / nullopt) and nothing is touched.
class ImageView {
public:
    ImageView(std::span<uint8_t> area, ImageKind kind);
    // A view over bytes of another image (the DSP patch image).
    explicit ImageView(std::span<uint8_t> bytes) : bytes_(bytes), kind_(ImageKind::Area) {}

    ImageKind Kind() const { return kind_; }
    std::size_t Size() const { return bytes_.size(); }
    std::span<uint8_t> Bytes() { return bytes_; }
    std::span<const uint8_t> Bytes() const { return bytes_; }

    bool PutU8(std::size_t offset, uint8_t value);
    bool PutU16(std::size_t offset, uint16_t value);
    bool PutS16(std::size_t offset, int16_t value);
    bool PutU32(std::size_t offset, uint32_t value);
    bool PutS32(std::size_t offset, int32_t value);
    // A run of bytes as they stand (texts, BCD digits).
    bool PutBytes(std::size_t offset, std::span<const uint8_t> bytes);

    std::optional<uint8_t> GetU8(std::size_t offset) const;
    std::optional<uint16_t> GetU16(std::size_t offset) const;
    std::optional<int16_t> GetS16(std::size_t offset) const;
    std::optional<uint32_t> GetU32(std::size_t offset) const;
    std::optional<int32_t> GetS32(std::size_t offset) const;

private:
    bool Fits(std::size_t offset, std::size_t width) const;
    bool Store(std::size_t offset, uint32_t value, std::size_t width);
    std::optional<uint32_t> Load(std::size_t offset, std::size_t width) const;
    void StoreLe(std::size_t offset, uint32_t value, std::size_t width);
    uint32_t LoadLe(std::size_t offset, std::size_t width) const;

    std::span<uint8_t> bytes_;
    ImageKind kind_;
};

} // namespace vrdn::sysparm
