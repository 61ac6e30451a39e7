#pragma once
#include "RunState.h"

#include <string>

namespace vrdn::fexmo {

// "-r", "-m" and "-i": list record headers of a flash image file without
// changing it. Their exit status is 0 after their own error messages; 1 only
// when the listing could not be written or would overwrite its input.
class RecordDumper {
public:
    explicit RecordDumper(RunState &run) : run_(run) {}

    int DumpNucleusRecordHeaders(const std::wstring &inputPath, const std::wstring &outputPath);
    int DumpWinCeRecordHeaders(const std::wstring &inputPath, const std::wstring &outputPath);
    int DumpBinHeader(const std::wstring &inputPath);

private:
    RunState &run_;
};

} // namespace vrdn::fexmo
