// The gpt.bin reader of the formats library.
#include "vrdn/formats/GptTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    vrdn::formats::GptTable table;
    table.Parse(std::span<const std::uint8_t>(data, size));
    // A second table reads the same bytes through a memory reader, told the total size, so the
    // read-driven path runs beside Parse.
    vrdn::formats::GptTable byReads;
    byReads.Read(size, vrdn::formats::ReadFromMemory(std::span<const std::uint8_t>(data, size)));
    return 0;
}
