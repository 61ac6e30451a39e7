#pragma once
// Whole-file reads for the ini code.

#include <filesystem>
#include <string>

namespace vrdn::platform::detail {

enum class ReadStatus { Ok, Missing, Failed };

// Reads the whole file into out (cleared first).
ReadStatus ReadFileBytes(const std::filesystem::path &file, std::string &out);

// The bytes without a leading UTF-8 byte order mark.
std::string_view SkipBom(std::string_view bytes);

} // namespace vrdn::platform::detail
