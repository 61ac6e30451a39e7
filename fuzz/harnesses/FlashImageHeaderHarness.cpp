// The flash image file's header and record header decoders.
#include "flashimage/ImageFileHeader.h"
#include "flashimage/RecordHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto header = vrdn::flashimage::ImageFileHeader::Decode(bytes)) {
        (void)header->NucleusRecordCount();
    }
    vrdn::flashimage::RecordHeader::Decode(bytes);
    return 0;
}
