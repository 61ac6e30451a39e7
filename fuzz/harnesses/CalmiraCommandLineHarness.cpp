// Calmira's command line: the arguments (the input split at NUL bytes, as
// the program gets them) joined, split into input, word and output, and,
// for a batch request, the batch run. The folder holds a version 3 file
// "in.bin"; an output name that leads out of the folder is not run.
#include "FuzzWorkspace.h"
#include "rfcal/BatchRun.h"
#include "rfcal/CommandLine.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const vrdn::fuzz::FuzzWorkspace &workspace = vrdn::fuzz::FuzzWorkspace::Get();
    workspace.Clear();
    const std::vector<std::uint8_t> record(1064, 0x11);
    workspace.WriteFile("in.bin", record.data(), record.size());

    const std::string text(reinterpret_cast<const char *>(data), size);
    std::vector<std::string> words;
    std::size_t begin = 0;
    for (std::size_t end; (end = text.find('\0', begin)) != std::string::npos; begin = end + 1) {
        words.push_back(text.substr(begin, end - begin));
    }
    words.push_back(text.substr(begin));
    std::vector<char *> arguments;
    for (std::string &word : words) {
        arguments.push_back(word.data());
    }
    rfcal::SplitCommandLine(text);
    const rfcal::BatchRequest request = rfcal::SplitCommandLine(rfcal::JoinArguments(arguments));
    if (rfcal::IsBatchRequest(request) && request.output.find('/') == std::string::npos) {
        rfcal::RunBatchRequest(request);
    }
    return 0;
}
