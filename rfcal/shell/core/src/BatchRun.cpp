#include "rfcal/BatchRun.h"

#include "rfcal/CalFileDlg.h"

#include <filesystem>
#include <memory>

namespace rfcal {
namespace {

// Both names reach one file, links and "." steps included.
bool SameFile(const std::string &a, const std::string &b) {
    std::error_code ec;
    const bool same = std::filesystem::equivalent(a, b, ec);
    return !ec && same;
}

} // namespace

BatchOutcome RunBatchRequest(const BatchRequest &request) {
    // The conversion writes its output over whatever is there: never over the input.
    if (SameFile(request.input, request.output)) {
        return BatchOutcome{1, "Error: the output file '" + request.output + "' is the input file"};
    }
    auto dialog = std::make_unique<CalFileDlg>();
    dialog->CreateModeless();
    if (dialog->RunBatchConversion(request.input, request.output)) {
        return BatchOutcome{0, {}};
    }
    return BatchOutcome{1, dialog->feedback};
}

} // namespace rfcal
