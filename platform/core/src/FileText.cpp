/*
 * Drops a leading UTF-8 byte order mark; the result views the caller's bytes, so those bytes must
 * outlive it.
 */
#include "FileText.h"

namespace vrdn::platform::detail {

namespace {
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
} // namespace

std::string_view SkipBom(std::string_view bytes) {
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom)
        bytes.remove_prefix(kUtf8Bom.size());
    return bytes;
}

} // namespace vrdn::platform::detail
