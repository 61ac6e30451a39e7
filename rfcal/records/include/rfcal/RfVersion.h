#pragma once
#include <cstddef>
#include <string_view>

namespace rfcal {

// Values of `RfVersionCode`: the layout of the record in use. There is no
// layout version 4, so code 4 is version 5.
inline constexpr int kRfNone = 0;
inline constexpr int kRfVer1 = 1;
inline constexpr int kRfVer2 = 2;
inline constexpr int kRfVer3 = 3;
inline constexpr int kRfVer5 = 4;
inline constexpr int kRfVer6 = 5;
inline constexpr int kRfVer6Dep = 6;
inline constexpr int kRfVer6Ind = 7;
inline constexpr int kRfVer7 = 8;

// At most this many bytes of a file are read, into a buffer two bytes larger.
inline constexpr std::size_t kMaxFileBytes = 3708;
inline constexpr std::size_t kReadBufferBytes = 3710;

struct RfVersionRow {
    int code;
    std::string_view doneText; // appended to the feedback line after the dots
};

// The layout of a file is told by its byte count alone; any count no layout
// has is read as version 7.
RfVersionRow RfVersionForByteCount(std::size_t byteCount);

} // namespace rfcal
