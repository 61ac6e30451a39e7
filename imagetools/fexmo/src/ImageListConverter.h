#pragma once
#include "ImageListEntry.h"
#include "RecordOutput.h"
#include "RunState.h"

#include <string>
#include <vector>

namespace vrdn::fexmo {

// "-c": streams the images of a list into fixed-length records of a RAW
// NUCLEUS flash image file and writes its header last.
class ImageListConverter {
public:
    explicit ImageListConverter(RunState &run) : run_(run) {}

    // 0 when the output is complete, 1 when an image or a write ended the run
    // (no header then), -1 when a file cannot be opened or the output would
    // overwrite an input.
    int CreateBinFromImageList(const std::wstring &listPath, const std::wstring &outputPath);

    enum class PackResult {
        Packed,
        Refused, // the run stops after "Program Exit!"
        Raised,  // the run ends at once, its report already written
    };
    // `address` is the entry's address, already read whole.
    PackResult PackImageRecords(const ImageListEntry &entry, std::uint32_t address, RecordOutput &output,
                                const std::string &outputName);

    // The names of the images a list names, read without any message; used to
    // keep outputs off inputs before anything is created.
    static std::vector<std::wstring> ImageNames(const std::string &listPath);

private:
    void OpenRecord(RecordOutput &output, std::uint32_t address, std::uint32_t property);
    bool WriteRecord(RecordOutput &output, const std::string &outputName);
    // Ends a run that stopped: the open record is dropped, the records before
    // it stay in the file, the header does not come.
    int Stop(RecordOutput &output, const std::string &outputName);
    PackResult RaiseOverlap(std::uint32_t address);

    RunState &run_;
};

} // namespace vrdn::fexmo
