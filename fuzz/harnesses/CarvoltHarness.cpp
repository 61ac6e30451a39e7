// Carvolt's reading of a COM namespace entry: the entry name and the
// description, decoded in the caller's locale, then the port name test and
// the description match. Input: the first byte picks the locale (even: C,
// odd: C.UTF-8), then name and description split at the first line feed.
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <string_view>

#include "PortText.h"

using vrdn::carvolt::PortText;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    std::setlocale(LC_ALL, (data[0] & 1) ? "C.UTF-8" : "C");
    const std::string_view rest(reinterpret_cast<const char *>(data + 1), size - 1);
    const size_t split = rest.find('\n');
    const std::string_view name = rest.substr(0, split);
    const std::string_view description =
        split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);

    if (const auto wideName = PortText::Decode(name)) {
        if (wideName->size() > PortText::kMaxCharacters) {
            std::abort();
        }
        const auto number = PortText::PortNumber(*wideName);
        if (number && (*number < 0 || *number > PortText::kMaxPortNumber)) {
            std::abort();
        }
    }
    if (const auto wideDescription = PortText::Decode(description)) {
        const bool matches = PortText::DescriptionMatches(*wideDescription);
        // A match is never longer than the reference text.
        if (matches && wideDescription->size() > std::wcslen(PortText::kReferenceDescription)) {
            std::abort();
        }
    }
    return 0;
}
