#pragma once
#include "RunState.h"

#include <string>

namespace vrdn::fexmo {

// "-t": cuts the data of the NUCLEUS records back into image files
// "temp0.img", "temp1.img", ... in the current folder. An image file ends
// after the first record whose length word is below the record length.
class BinSplitter {
public:
    explicit BinSplitter(RunState &run) : run_(run) {}

    int ConvertBinToImages(const std::wstring &inputPath);

private:
    RunState &run_;
};

} // namespace vrdn::fexmo
