/*
 * Reads and writes integer, string and boolean values by section and key in an INI file, passing
 * each call to the platform's INI functions. Integers are written as decimal text. Booleans are
 * stored as the words "True" or "False".
 */
#include "kestrant/ProfileWriter.h"

#include <cstdio>

#include "vrdn/platform/ini.h"

namespace {
constexpr const char *kTrue = "True";
constexpr const char *kFalse = "False";
} // namespace

int ProfileWriter::ReadInteger(const std::string &section, const std::string &key, int defaultValue,
                               const std::string &file) {
    return vrdn::platform::IniReadInt(section.c_str(), key.c_str(), defaultValue, file);
}

std::string ProfileWriter::ReadString(const std::string &section, const std::string &key,
                                      const std::string &defaultValue, const std::string &file) {
    // The buffer is zeroed and one byte longer than kMaxStringLength, so the returned string
    // always ends at a NUL even if the value fills kMaxStringLength bytes.
    char value[kMaxStringLength + 1] = {};
    vrdn::platform::IniReadString(section.c_str(), key.c_str(), defaultValue.c_str(), value, sizeof value,
                                  file);
    return value;
}

bool ProfileWriter::WriteString(const std::string &section, const std::string &key, const std::string &value,
                                const std::string &file) {
    return vrdn::platform::IniWriteString(section.c_str(), key.c_str(), value.c_str(), file);
}

bool ProfileWriter::WriteInteger(const std::string &section, const std::string &key, int value,
                                 const std::string &file) {
    // Sixteen bytes hold the longest 32-bit value, "-2147483648" (11 characters), plus its NUL.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return WriteString(section, key, text, file);
}

bool ProfileWriter::ReadBoolean(const std::string &section, const std::string &key, bool defaultValue,
                                const std::string &file) {
    // The default goes in as its word, so a missing key yields "True" or "False". Only "True" or
    // "true" read as true: "TRUE", "1" or "yes" give false even when the default is true.
    const std::string value = ReadString(section, key, defaultValue ? kTrue : kFalse, file);
    return value == "True" || value == "true";
}

bool ProfileWriter::WriteBoolean(const std::string &section, const std::string &key, bool value,
                                 const std::string &file) {
    return WriteString(section, key, value ? kTrue : kFalse, file);
}
