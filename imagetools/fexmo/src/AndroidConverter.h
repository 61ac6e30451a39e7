#pragma once
#include "RunState.h"

#include <string>

namespace vrdn::fexmo {

// "-y": reads an Android system image page by page (2048 data bytes and 64
// spare bytes each); the output file it creates stays empty.
class AndroidConverter {
public:
    explicit AndroidConverter(RunState &run) : run_(run) {}

    int android_system_to_bin(const std::wstring &outputPath, const std::wstring &inputPath);

private:
    RunState &run_;
};

} // namespace vrdn::fexmo
