#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "ImageView.h"

namespace vrdn::sysparm {

inline constexpr std::size_t kDspHalfBytes = 24720;
inline constexpr std::size_t kDspImageBytes = 2 * kDspHalfBytes;

// One patch half of the DSP patch image: the PRAM_WRITE and WRITE lists, the
// descriptive fields, the entry counts and the checksum.
class DspPatchHalf {
public:
    static constexpr uint16_t kMaxWrites = 16;
    static constexpr uint16_t kMaxPramWrites = 6144;
    static constexpr std::size_t kTextField = 16;
    static constexpr uint32_t kDateField = 24656;
    static constexpr uint32_t kRevField = 24672;
    static constexpr uint32_t kChangeListField = 24688;

    explicit DspPatchHalf(std::span<uint8_t> bytes) : image_(bytes) {}

    // False when the list is full (nothing stored).
    bool AddWrite(uint16_t address, uint16_t data);
    bool AddPramWrite(uint16_t address, uint16_t data);
    // False for a text of 16 characters or more (nothing stored).
    bool PutText(uint32_t field, const char *text);
    void PutEnabled(uint16_t value) { image_.PutU16(24704, value); }
    void PutDspChangeList(uint32_t value) { image_.PutU32(24708, value); }
    // The signature "PATCH2029" and the checksum word; gives the checksum.
    uint16_t Seal();

private:
    ImageView image_;
};

} // namespace vrdn::sysparm
