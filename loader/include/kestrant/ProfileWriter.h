#pragma once
// Typed access to ini files (the station's "PortSettings.ini"); every call
// names section, key and file. Values are returned as stored.

#include <string>

#include "kestrant/Export.h"

class KESTRANT_API ProfileWriter {
public:
    static constexpr size_t kMaxStringLength = 255;

    static int ReadInteger(const std::string &section, const std::string &key, int defaultValue,
                           const std::string &file);
    // At most kMaxStringLength characters.
    static std::string ReadString(const std::string &section, const std::string &key,
                                  const std::string &defaultValue, const std::string &file);
    static bool WriteString(const std::string &section, const std::string &key, const std::string &value,
                            const std::string &file);
    static bool WriteInteger(const std::string &section, const std::string &key, int value,
                             const std::string &file);
    // True only for "True" or "true"; the default is read as "True"/"False".
    static bool ReadBoolean(const std::string &section, const std::string &key, bool defaultValue,
                            const std::string &file);
    static bool WriteBoolean(const std::string &section, const std::string &key, bool value,
                             const std::string &file);
};
