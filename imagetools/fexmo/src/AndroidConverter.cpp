/*
 * Carries out the "-y" action. It opens the input, refuses an output that is the input itself, and
 * creates the output. It then reports the total block size of the chosen flash geometry and reads
 * the input in whole pages of 2112 bytes. The result is 0, or -1 after an error message.
 */
#include "AndroidConverter.h"

#include "WideText.h"
#include "imagetools/FileIo.h"
#include "imagetools/StdioFile.h"

#include <vector>

namespace vrdn::fexmo {

namespace {
constexpr std::size_t kAndroidPageSize = 2048 + 64;
} // namespace

int AndroidConverter::android_system_to_bin(const std::wstring &outputPath, const std::wstring &inputPath) {
    const std::string inputName = Narrow(inputPath);
    const std::string outputName = Narrow(outputPath);
    run_.Out("Anroid Kernel file %s to %s\n", inputName.c_str(), outputName.c_str());
    imagetools::StdioFile input = imagetools::StdioFile::OpenInput(inputName);
    if (!input) {
        run_.Out("\nError: Failed to open the input file %s", inputName.c_str());
        return -1;
    }
    // Checked before the output is opened with "wb", which would truncate the input.
    if (imagetools::SameFile(outputName, inputName)) {
        run_.Out("\nError, the output file %s is also an input file.", outputName.c_str());
        return -1;
    }
    imagetools::StdioFile output = imagetools::StdioFile::Open(outputName, "wb");
    if (!output) {
        run_.Out("\nError: Failed to open the input output %s", outputName.c_str());
        return -1;
    }
    const FlashDeviceInfo &info = run_.pFlashDeviceInfo;
    std::vector<std::uint8_t> page(kAndroidPageSize);
    run_.Out("Total block size = %u\n", info.spareBytesPerPage * info.pagesPerBlock + info.blockSize);
    // The loop ends at the first short read, either at end of file or on a trailing partial page.
    while (imagetools::ReadSome(input.get(), page.data(), page.size()) == page.size()) {
    }
    if (!output.Close()) {
        run_.Out("\nError, failed to write %s", outputName.c_str());
        return -1;
    }
    return 0;
}

} // namespace vrdn::fexmo
