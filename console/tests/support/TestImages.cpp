/*
 * Builds a WinMobile bin file in memory for the flash programs' tests: the text header, then
 * little-endian start, length, start, length and a 32-bit byte sum, one record of Pattern bytes,
 * and three zero words.
 */
#include "TestImages.h"

#include "ProgramRow.h"

namespace vrdn::console::testing {

namespace {
void PutLe32(std::vector<uint8_t> &bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
}
} // namespace

std::vector<uint8_t> WinMobileImage(uint32_t recordLength) {
    constexpr uint32_t kStart = 0x80001000;
    const std::vector<uint8_t> data = Pattern(recordLength, 21);
    std::vector<uint8_t> file = {'B', '0', '0', '0', 'F', 'F', '\n'};
    uint32_t sum = 0;
    for (uint8_t byte : data) {
        sum += byte;
    }
    // For recordLength 2 the data is 21, 34, so the sum word is 55.
    for (uint32_t word : {kStart, recordLength, kStart, recordLength, sum}) {
        PutLe32(file, word);
    }
    file.insert(file.end(), data.begin(), data.end());
    for (int i = 0; i < 3; ++i) {
        PutLe32(file, 0);
    }
    return file;
}

} // namespace vrdn::console::testing
