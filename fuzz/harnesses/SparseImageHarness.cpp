// The sparse image reader of the formats library, chunk by chunk.
#include "vrdn/formats/SparseImageReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using Status = vrdn::formats::SparseImageReader::Status;
    vrdn::formats::SparseImageReader reader(
        vrdn::formats::ReadFromMemory(std::span<const std::uint8_t>(data, size)));
    if (reader.Start() != Status::Ok) {
        return 0;
    }
    vrdn::formats::SparseRun run;
    // The chunk count is a 32-bit field: bound the walk, not the reader.
    for (int i = 0; i < 100000 && reader.Next(run) == Status::Ok; ++i) {
    }
    return 0;
}
