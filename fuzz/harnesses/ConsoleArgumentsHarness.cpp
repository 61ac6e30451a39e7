// The uploader's readings of its command line and image: the speed argument
// (read as every console program reads numbers too) and the flash-driver
// marker search. Input: the speed argument up to the
// first line feed, the image behind it. The marker search is checked
// against a plain search of the whole image.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FlashDriverMarker.h"
#include "FuzzWorkspace.h"
#include "QuentarSpeed.h"
#include "console/ConsoleArguments.h"

using namespace vrdn::console;

namespace {
std::string FormatHex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    const size_t split = std::min(input.find('\n'), input.size());
    const std::string speed(input.substr(0, split));
    const std::string_view image = split < input.size() ? input.substr(split + 1) : std::string_view();

    if (const auto decoded = DecodeQuentarSpeed(speed.c_str())) {
        if (decoded->code < 0 || decoded->code > 16 || decoded->rate != QuentarRate(decoded->code)) {
            std::abort();
        }
    }
    // A number read whole prints back as the text it came from, blanks and
    // leading zeros aside.
    if (const auto hex = ReadHex(speed.c_str())) {
        if (ReadHex(FormatHex(*hex).c_str()) != hex) {
            std::abort();
        }
    }
    ReadInteger(speed.c_str());
    if (const auto decimal = ReadDecimal(speed.c_str())) {
        if (ReadDecimal(std::to_string(*decimal).c_str()) != decimal) {
            std::abort();
        }
    }

    const auto &workspace = vrdn::fuzz::FuzzWorkspace::Get();
    const std::string path =
        workspace.WriteFile("image.bin", reinterpret_cast<const std::uint8_t *>(image.data()), image.size());
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return 0;
    }
    const bool found = ImageHoldsFlashDriverMarker(file);
    std::fclose(file);
    if (found != (image.find("FLASH_DRIVER_ID_TAG") != std::string_view::npos)) {
        std::abort();
    }
    return 0;
}
