// Sendrill's time-out argument: any text, always a time-out from 1 to 200
// seconds.
#include <cstdint>
#include <string>

#include "TimeoutArgument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string argument(reinterpret_cast<const char *>(data), size);
    const int seconds = vrdn::sendrill::TimeoutArgument::Seconds(argument.c_str());
    if (seconds < 1 || seconds > 200) {
        __builtin_trap();
    }
    return 0;
}
