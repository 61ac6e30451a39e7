// A profile's hexadecimal number text (start address, size) as the job and
// the loaders read it. A text is taken as a number exactly when it is wholly
// one (blanks around it, an optional "0x", hexadecimal digits worth at most
// 64 bits); a text taken must read back the same when written again; a text
// refused leaves 0; nothing may read past the input.
#include "HexNumber.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The grammar checked on its own, without computing the value.
bool WhollyANumber(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
    }
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (!IsHexDigit(c)) {
            return false;
        }
    }
    while (text.size() > 1 && text.front() == '0') {
        text.remove_prefix(1);
    }
    return text.size() <= 16;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    std::uint64_t value = 1;
    const bool number = kestrant::ReadHexNumber(text, value);
    if (number != WhollyANumber(text)) {
        std::abort();
    }
    if (!number && value != 0) {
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
