// A profile's hexadecimal number text (start address, size) as the job and
// the loaders read it. A text taken as a number must read back the same when
// written again; a text refused must read as 0; neither may read past the
// input.
#include "HexNumber.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    std::uint64_t value = 1;
    const bool number = kestrant::ReadHexNumber(text, value);
    if (!number && value != 0) {
        std::abort();
    }
    if (kestrant::ParseHex64(text) != value) {
        std::abort();
    }
    if (number) {
        char again[32];
        std::snprintf(again, sizeof again, "0x%" PRIx64, value);
        std::uint64_t reread = 0;
        if (!kestrant::ReadHexNumber(std::string_view(again), reread) || reread != value) {
            std::abort();
        }
    }
    return 0;
}
