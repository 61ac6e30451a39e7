/*
 * Fills one 24720-byte half of the patch image at fixed offsets through an ImageView: PRAM_WRITE
 * data from 0 with their addresses from 12288, WRITE pairs from 24576, then text fields, entry
 * counts and the checksum. The counts live in the image itself, so each append reads its count,
 * writes the entry and stores the count plus one. Seal must come last, after every field is set.
 */
#include "DspPatchHalf.h"

#include <array>
#include <cstring>

namespace vrdn::sysparm {

namespace {
constexpr uint32_t kPramAddresses = 12288;
constexpr uint32_t kWrites = 24576;
constexpr uint32_t kSignature = 24640;
constexpr uint32_t kWriteCount = 24712;
constexpr uint32_t kPramWriteCount = 24714;
constexpr uint32_t kChecksum = 24716;
} // namespace

// Entry k takes four bytes, data at 24576+4k and address after it; the second write goes to 24580.
// Sixteen entries end at 24640, where the signature starts.
bool DspPatchHalf::AddWrite(uint16_t address, uint16_t data) {
    const uint16_t k = image_.GetU16(kWriteCount).value_or(0);
    if (k >= kMaxWrites) {
        return false;
    }
    image_.PutU16(kWrites + 4u * k, data);
    image_.PutU16(kWrites + 4u * k + 2, address);
    image_.PutU16(kWriteCount, static_cast<uint16_t>(k + 1));
    return true;
}

// Entry k puts data at 2k and its address at 12288+2k. 6144 entries fill exactly up to 12288 and
// 24576, where the next lists begin.
bool DspPatchHalf::AddPramWrite(uint16_t address, uint16_t data) {
    const uint16_t k = image_.GetU16(kPramWriteCount).value_or(0);
    if (k >= kMaxPramWrites) {
        return false;
    }
    image_.PutU16(2u * k, data);
    image_.PutU16(kPramAddresses + 2u * k, address);
    image_.PutU16(kPramWriteCount, static_cast<uint16_t>(k + 1));
    return true;
}

// The field is padded with zeros to 16 bytes, so a stored text keeps a terminating zero and
// replaces an earlier text completely.
bool DspPatchHalf::PutText(uint32_t field, const char *text) {
    const std::size_t length = std::strlen(text);
    if (length >= kTextField) {
        return false;
    }
    std::array<uint8_t, kTextField> bytes{};
    std::memcpy(bytes.data(), text, length);
    image_.PutBytes(field, bytes);
    return true;
}

// The checksum word is zeroed before the XOR of all words and then stored. The half as a whole
// then XORs to 0: if the rest gives 0x1234, the stored 0x1234 cancels it.
uint16_t DspPatchHalf::Seal() {
    std::array<uint8_t, kTextField> signature{};
    std::memcpy(signature.data(), "PATCH2029", 9);
    image_.PutBytes(kSignature, signature);
    image_.PutU16(kChecksum, 0);
    uint16_t sum = 0;
    for (std::size_t at = 0; at < image_.Size(); at += 2) {
        sum = static_cast<uint16_t>(sum ^ image_.GetU16(at).value_or(0));
    }
    image_.PutU16(kChecksum, sum);
    return sum;
}

} // namespace vrdn::sysparm
