#pragma once
// Whole-file reads for the ini code.

#include <cstdint>
#include <limits>
#include <string_view>

namespace vrdn::platform::detail {

// Ini files are read whole, however long they are.
inline constexpr uint64_t kIniSizeBound = std::numeric_limits<uint64_t>::max();

// The bytes without a leading UTF-8 byte order mark.
std::string_view SkipBom(std::string_view bytes);

} // namespace vrdn::platform::detail
