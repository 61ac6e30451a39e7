// Calmira's edited-cell parse over any typed text, checked against the C
// library's 64-bit decimal parse cut to the 32-bit range.
#include "rfcal/EditedValue.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string text(reinterpret_cast<const char *>(data),
                           size); // ends at the first NUL, as typed text does
    const std::int32_t value = rfcal::ParseEditedValue(text.c_str());
    const long long wide = std::strtoll(text.c_str(), nullptr, 10);
    const long long expected = wide > INT32_MAX ? INT32_MAX : (wide < INT32_MIN ? INT32_MIN : wide);
    if (value != expected) {
        std::abort();
    }
    return 0;
}
