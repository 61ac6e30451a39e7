#pragma once
// Reading the programs' positional arguments the way their C runtime did.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vrdn::console {

// The port name field of the download code's port record.
inline constexpr size_t kPortNameField = 16;

// True when name leaves room for the terminating NUL in the field.
bool PortNameFits(const char *name);
// Copies at most limit characters of name (limit below the field size) and
// terminates the field.
void CopyPortName(char (&field)[kPortNameField], const char *name, size_t limit);
// Numbers are read whole: blanks around them aside, any character that is
// not a digit of the base, an empty text or a value beyond 32 bits gives
// nothing, so a mistyped address never stands for 0.
// Hexadecimal with an optional 0x.
std::optional<uint32_t> ReadHex(const char *text);
// Decimal, hexadecimal after 0x, octal after a leading 0.
std::optional<uint32_t> ReadInteger(const char *text);
// Decimal with an optional sign.
std::optional<int> ReadDecimal(const char *text);
bool EqualsIgnoringCase(const char *text, const char *word);
bool BeginsWith(const char *text, const char *prefix);
bool BeginsWithIgnoringCase(const char *text, const char *prefix);

} // namespace vrdn::console
