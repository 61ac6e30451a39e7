#pragma once
// Values the phones' WinUSB side needs, from the program's own ini file,
// section "WinusbPort": "VendorId" (4 hex digits), "InterfaceClass"
// ("{guid}"), "OtpReference1"/"OtpReference2" (40 hex digits for offset 8,
// a comma, 40 for offset 30). A missing or malformed key keeps its default.

#include <array>
#include <cstdint>
#include <string>

#include "halvex/Export.h"

namespace halvex {

// Placeholder: real phones need their vendor id in the ini file.
inline constexpr uint16_t kDefaultVendorId = 0x0000;
// The interface class of the phones' WinUSB driver (generated for this tool set).
inline constexpr const char *kDefaultInterfaceClass = "{a72b2dc6-9bc8-412f-993b-fe605b9b8af4}";
inline constexpr size_t kOtpValueSize = 20;
inline constexpr uint8_t kDefaultOtpPair1 = 0x00;
inline constexpr uint8_t kDefaultOtpPair2 = 0xFF;

struct OtpReference {
    std::array<uint8_t, kOtpValueSize> atOffset8{};
    std::array<uint8_t, kOtpValueSize> atOffset30{};
};

struct HALVEX_API WinusbConfig {
    uint16_t vendorId = kDefaultVendorId;
    std::string interfaceClass = kDefaultInterfaceClass; // lower case, in braces
    OtpReference reference1;
    OtpReference reference2;

    // Defaults, then whatever the ini file sets.
    static WinusbConfig Load();
};

} // namespace halvex
