/*
 * Logs a summary of the two record counts, then encodes a Nucleus file header carrying them. It
 * writes that header at the output's current position, and the result is whether every header byte
 * was written.
 */
#include "BinHeader.h"

#include "flashimage/ImageFileHeader.h"
#include "imagetools/FileIo.h"

namespace vrdn::fexmo {

bool WriteBinHeader(RunState &run, std::uint32_t nucleusRecords, std::uint32_t winMobileRecords,
                    std::FILE *output) {
    run.Log("\n\n==========================================");
    run.Log("\n Final Bin created Summary");
    run.Log("\n==========================================");
    run.Log("\nNumber of NUCLEUS Bin File Record = 0x%x", nucleusRecords);
    run.Log("\nNumber of WinMobile Bin File Record = 0x%x", winMobileRecords);
    const auto header =
        flashimage::ImageFileHeader::Make(flashimage::FileKind::Nucleus, nucleusRecords, winMobileRecords)
            .Encode();
    return imagetools::WriteAll(output, header.data(), header.size());
}

} // namespace vrdn::fexmo
