#pragma once
#include <string>

#include "BuildEnvironment.h"

namespace vrdn::sysparm {

// One run of the preprocessor over the source in the environment's source
// slot. Its text lands in "gen_sysparm.txt" of the current folder by a rename
// (a link planted there is replaced, never followed); its diagnostics go to
// stderr and are kept for the report.
struct PreprocessorRun {
    int result = 0;
    std::string messages;
    bool written = false; // "gen_sysparm.txt" was put in place
};

PreprocessorRun RunPreprocessor(BuildEnvironment &environment);

} // namespace vrdn::sysparm
