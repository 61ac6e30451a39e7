#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "DspLineReader.h"
#include "DspPatchHalf.h"
#include "DspReport.h"

namespace vrdn::sysparm {

// Compiles one or two DSP patch files into the 49440-byte patch image.
// Returns 0; 201 a patch file cannot be opened; 202 the output file cannot
// be created or is one of the patch files; 204 it cannot be written whole; 1 a patch fails to parse. No
// output file for a missing or failing first patch, an empty one for a
// missing or failing second patch. The caller holds the compiler's lock.
class DspPatchParser {
public:
    DspPatchParser() : reader_(report_) {}

    static DspPatchParser &Instance();

    int Parse(const char *first, const char *second, const char *output);
    // The message text of the last parse, or nullptr when it is empty.
    char *Report() { return report_.ForHost(); }

private:
    bool OpenPatch(const char *path);
    int ProcessPatchLines(DspPatchHalf &half);
    void ReportReadStatus(int status);
    void ReportTokenStatus(int status, int position);
    int WriteImage(FileHandle &file, const char *output);

    DspReport report_;
    DspLineReader reader_;
    std::array<uint8_t, kDspImageBytes> image_{};
    uint32_t line_ = 0;
};

} // namespace vrdn::sysparm
