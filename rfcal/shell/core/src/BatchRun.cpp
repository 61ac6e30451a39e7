#include "rfcal/BatchRun.h"

#include "rfcal/CalFileDlg.h"

#include <memory>

namespace rfcal {

BatchOutcome RunBatchRequest(const BatchRequest &request) {
    auto dialog = std::make_unique<CalFileDlg>();
    dialog->CreateModeless();
    if (dialog->RunBatchConversion(request.input, request.output)) {
        return BatchOutcome{0, {}};
    }
    return BatchOutcome{1, dialog->feedback};
}

} // namespace rfcal
