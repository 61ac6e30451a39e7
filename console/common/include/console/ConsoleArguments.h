#pragma once
// Reading the programs' positional arguments the way their C runtime did.

#include <cstddef>
#include <cstdint>

namespace vrdn::console {

// The port name field of the download code's port record.
inline constexpr size_t kPortNameField = 16;

// True when name leaves room for the terminating NUL in the field.
bool PortNameFits(const char *name);
// Copies at most limit characters of name (limit below the field size) and
// terminates the field.
void CopyPortName(char (&field)[kPortNameField], const char *name, size_t limit);
// "%x": hexadecimal with an optional 0x; 0 when nothing is read.
uint32_t ReadHex(const char *text);
// "%i": decimal, hexadecimal after 0x, octal after a leading 0; 0 when
// nothing is read.
uint32_t ReadInteger(const char *text);
// "%d"-style decimal; 0 when nothing is read.
int ReadDecimal(const char *text);
bool EqualsIgnoringCase(const char *text, const char *word);
bool BeginsWith(const char *text, const char *prefix);
bool BeginsWithIgnoringCase(const char *text, const char *prefix);

} // namespace vrdn::console
