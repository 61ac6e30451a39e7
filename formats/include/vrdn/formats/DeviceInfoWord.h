#pragma once
// The word the port library hands the station's device-change handler.
//
//   bits  0- 3  port kind: 1 COM port, 4 WinUSB
//   bits  4- 7  OTP state: 0 not asked, 1 the product can be asked (the port
//               library's own mark until it has asked), 2 asked and not OTP,
//               3 the phone is OTP
//   bits  8-11  event: 1 arrived, 2 removed or failed, 3 boot ROM, 4 program
//   bits 24-31  device type of a WinUSB phone (1 to 5), else 0
//
// Bits 12 to 15 stay 0 here: the station puts its slot state there to build
// the mode word.

#include <cstdint>

namespace vrdn::formats {

class DeviceInfoWord {
public:
    static constexpr std::uint32_t kPortKindCom = 1;
    static constexpr std::uint32_t kPortKindWinUsb = 4;
    static constexpr std::uint32_t kOtpNotAsked = 0;
    static constexpr std::uint32_t kOtpCapable = 1;
    static constexpr std::uint32_t kOtpOther = 2;
    static constexpr std::uint32_t kOtpBlank = 3;
    static constexpr std::uint32_t kEventArrived = 1;
    static constexpr std::uint32_t kEventRemoved = 2;
    static constexpr std::uint32_t kEventBootRom = 3;
    static constexpr std::uint32_t kEventProgram = 4;

    constexpr DeviceInfoWord() = default;
    constexpr explicit DeviceInfoWord(std::uint32_t word) : word_(word) {}

    // Each field is cut to its width, so a wide value never spills into the
    // next one.
    static constexpr DeviceInfoWord Compose(std::uint32_t event, std::uint32_t portKind = 0,
                                            std::uint32_t otpState = kOtpNotAsked,
                                            std::uint32_t deviceType = 0) {
        return DeviceInfoWord((portKind & kNibbleMask) << kPortKindShift |
                              (otpState & kNibbleMask) << kOtpShift | (event & kNibbleMask) << kEventShift |
                              (deviceType & kByteMask) << kDeviceTypeShift);
    }

    constexpr std::uint32_t Value() const { return word_; }

    constexpr std::uint32_t PortKind() const { return Field(kPortKindShift, kNibbleMask); }
    constexpr std::uint32_t OtpState() const { return Field(kOtpShift, kNibbleMask); }
    constexpr std::uint32_t Event() const { return Field(kEventShift, kNibbleMask); }
    constexpr std::uint32_t DeviceType() const { return Field(kDeviceTypeShift, kByteMask); }

    constexpr DeviceInfoWord WithPortKind(std::uint32_t kind) const {
        return With(kPortKindShift, kNibbleMask, kind);
    }
    constexpr DeviceInfoWord WithOtpState(std::uint32_t state) const {
        return With(kOtpShift, kNibbleMask, state);
    }
    constexpr DeviceInfoWord WithEvent(std::uint32_t event) const {
        return With(kEventShift, kNibbleMask, event);
    }

    constexpr bool operator==(const DeviceInfoWord &) const = default;

private:
    static constexpr std::uint32_t kNibbleMask = 0xF;
    static constexpr std::uint32_t kByteMask = 0xFF;
    static constexpr int kPortKindShift = 0;
    static constexpr int kOtpShift = 4;
    static constexpr int kEventShift = 8;
    static constexpr int kDeviceTypeShift = 24;

    constexpr std::uint32_t Field(int shift, std::uint32_t mask) const { return word_ >> shift & mask; }
    constexpr DeviceInfoWord With(int shift, std::uint32_t mask, std::uint32_t value) const {
        return DeviceInfoWord((word_ & ~(mask << shift)) | (value & mask) << shift);
    }

    std::uint32_t word_ = 0;
};

} // namespace vrdn::formats
