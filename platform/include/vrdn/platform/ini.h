#pragma once
// Private-profile (ini) reads and writes with the semantics the tool set
// relies on: case-insensitive section and key, first match wins, matching
// quotes stripped, result cut to the buffer with the cut visible to the
// caller (a count of size - 1 means cut or exactly that long), writes that
// keep every other line and replace the file atomically.

#include <cstddef>
#include <filesystem>

#include "vrdn/platform/export.h"

namespace vrdn::platform {

// Copies at most size - 1 characters plus a NUL into out and returns the
// count copied. A missing key gives def (trailing blanks cut). Size 0 writes
// nothing and returns 0.
VRDN_PLATFORM_API size_t IniReadString(const char* section, const char* key, const char* def, char* out,
                                       size_t size, const std::filesystem::path& file);
// Wide form: the file is UTF-8 (invalid bytes read as Latin-1); sizes count
// wide characters.
VRDN_PLATFORM_API size_t IniReadString(const wchar_t* section, const wchar_t* key, const wchar_t* def,
                                       wchar_t* out, size_t size, const std::filesystem::path& file);

// Missing key or empty value gives def; otherwise an optional sign and the
// leading digits (none gives 0), saturated to the int range.
VRDN_PLATFORM_API int IniReadInt(const char* section, const char* key, int def, const std::filesystem::path& file);
VRDN_PLATFORM_API int IniReadInt(const wchar_t* section, const wchar_t* key, int def,
                                 const std::filesystem::path& file);

// Creates file and section when missing; false when the file could not be
// replaced (the old file then stays as it was).
VRDN_PLATFORM_API bool IniWriteString(const char* section, const char* key, const char* value,
                                      const std::filesystem::path& file);
VRDN_PLATFORM_API bool IniWriteString(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                                      const std::filesystem::path& file);

} // namespace vrdn::platform
