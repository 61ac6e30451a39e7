#pragma once
// Pieces shared by the record forms.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "TextSink.h"

namespace ostrel {

// Detailed forms longer than this throw "Log message too long"; it is also
// the size of a handler's format buffer.
inline constexpr size_t kMaxRecordText = 8448;

// Room for the longest time text ("12/31/292277026596 23:59:59.999").
inline constexpr size_t kTimeTextSize = 48;

// "OFF".."FATAL" for 0..5; any other severity prints its number.
std::string_view SeverityName(int severity, char (&scratch)[16]);

// Local time as "%m/%d/%Y %H:%M:%S." and the milliseconds without leading
// zeros. Returns the text's length.
std::string_view TimeText(int64_t seconds, uint16_t milliseconds, char (&out)[kTimeTextSize]);

// Measures a text through build(TextSink&), then writes it with its NUL into
// out when it fits the capacity in *size. Sets *size to the length.
template <class Build> int CopyIfFits(const Build &build, size_t length, char *out, int *size) {
    const int capacity = *size;
    *size = length > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(length);
    if (out == nullptr || capacity <= 0 || length > static_cast<size_t>(capacity) - 1) {
        return -1;
    }
    TextSink writer(out);
    build(writer);
    out[length] = '\0';
    return 0;
}

} // namespace ostrel
