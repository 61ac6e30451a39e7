#pragma once
#include "rfcal/CommandLine.h"

#include <string>

namespace rfcal {

struct BatchOutcome {
    int exitStatus = 0;  // 0 converted and written, 1 not
    std::string message; // the final feedback text when it failed
};

// Runs a batch request on a dialog core without a view.
BatchOutcome RunBatchRequest(const BatchRequest &request);

} // namespace rfcal
