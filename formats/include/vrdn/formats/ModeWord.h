#pragma once
// The mode word a flashing job is built from: the port library's device word
// (port kind, OTP state, event, device type) with the slot's state put into
// bits 12 to 15, where it names the protocol of the stage to run.
//
//   bits  0- 3  port kind: 1 COM port, 4 WinUSB
//   bits  4- 7  OTP state: 0 not asked, 2 asked and not OTP, 3 the phone is OTP
//   bits  8-11  event: 1 arrived, 2 removed or failed, 3 boot ROM, 4 program
//   bits 12-15  protocol nibble (the slot's state)
//   bits 24-31  device type of a WinUSB phone (1 to 5), else 0

#include <cstdint>

namespace vrdn::formats {

// The loader a protocol nibble asks for.
enum class LoaderFamily {
    None,        // nibbles 0, 2, 3, 8 to 15
    BootRom,     // 1, 4, 5: the phone runs its boot ROM
    FlashLoader, // 6: the phone runs the maker's flash loader
    Fastboot,    // 7: the phone runs U-boot's fastboot
};

// The steps of a boot-ROM-stage job, as a mode word decodes into them.
struct JobSteps {
    bool runs = true; // false: the word names no usable job
    bool bootRom = false;
    bool bootRomV2 = false;
    bool loadOtpImages = false;
    bool preAbi = false;

    constexpr bool operator==(const JobSteps &) const = default;
};

class ModeWord {
public:
    static constexpr std::uint32_t kPortKindCom = 1;
    static constexpr std::uint32_t kPortKindWinUsb = 4;
    static constexpr std::uint32_t kOtpNotAsked = 0;
    static constexpr std::uint32_t kOtpOther = 2;
    static constexpr std::uint32_t kOtpBlank = 3;
    static constexpr std::uint32_t kEventArrived = 1;
    static constexpr std::uint32_t kEventRemoved = 2;
    static constexpr std::uint32_t kEventBootRom = 3;
    static constexpr std::uint32_t kEventProgram = 4;
    // Device types that steer the job.
    static constexpr std::uint32_t kTypePreloaderOnly = 1;
    static constexpr std::uint32_t kTypeOtp = 2;
    static constexpr std::uint32_t kTypeLargestSmallChunks = 3;
    static constexpr std::uint32_t kTypeBootRomV2 = 4;
    static constexpr std::uint32_t kTypeNeverRuns = 5;

    constexpr ModeWord() = default;
    constexpr explicit ModeWord(std::uint32_t word) : word_(word) {}

    // The slot's state over the port library's device word.
    static constexpr ModeWord Compose(std::uint32_t slotState, std::uint32_t deviceWord) {
        return ModeWord((slotState & kNibbleMask) << kProtocolShift | deviceWord);
    }

    constexpr std::uint32_t Value() const { return word_; }

    constexpr std::uint32_t PortKind() const { return Field(kPortKindShift, kNibbleMask); }
    constexpr std::uint32_t OtpState() const { return Field(kOtpShift, kNibbleMask); }
    constexpr std::uint32_t Event() const { return Field(kEventShift, kNibbleMask); }
    constexpr std::uint32_t ProtocolNibble() const { return Field(kProtocolShift, kNibbleMask); }
    constexpr std::uint32_t DeviceType() const { return Field(kDeviceTypeShift, kByteMask); }

    constexpr bool OtpBlank() const { return OtpState() == kOtpBlank; }

    // The same word with the OTP state replaced: 3 when `otp`, else 2 (the
    // U-boot stage's word).
    constexpr ModeWord WithOtp(bool otp) const {
        const std::uint32_t state = otp ? kOtpBlank : kOtpOther;
        return ModeWord((word_ & ~(kNibbleMask << kOtpShift)) | state << kOtpShift);
    }

    constexpr LoaderFamily Family() const {
        switch (ProtocolNibble()) {
        case 1:
        case 4:
        case 5:
            return LoaderFamily::BootRom;
        case 6:
            return LoaderFamily::FlashLoader;
        case 7:
            return LoaderFamily::Fastboot;
        default:
            return LoaderFamily::None;
        }
    }

    // Read-back in small chunks for device types 0 to 3, large ones above.
    constexpr bool SmallReadBackChunks() const { return DeviceType() <= kTypeLargestSmallChunks; }

    // `otpImages`: the image set asks for OTP images to be written.
    constexpr JobSteps Steps(bool otpImages) const {
        JobSteps steps;
        const std::uint32_t nibble = ProtocolNibble();
        if (DeviceType() == kTypeNeverRuns) {
            steps.runs = false;
        } else if (DeviceType() == kTypeBootRomV2) {
            steps.bootRomV2 = nibble == 1;
            steps.runs = nibble == 1 || nibble == 6 || nibble == 7;
        } else if (nibble == 1) {
            const std::uint32_t kind = PortKind();
            steps.bootRom = !otpImages;
            steps.loadOtpImages = otpImages && (kind == kPortKindCom || kind == kPortKindWinUsb);
        } else {
            steps.bootRom = nibble == 4;
            steps.preAbi = nibble == 5;
            steps.runs = nibble == 4 || nibble == 5 || nibble == 6;
        }
        return steps;
    }

    constexpr bool operator==(const ModeWord &) const = default;

private:
    static constexpr std::uint32_t kNibbleMask = 0xF;
    static constexpr std::uint32_t kByteMask = 0xFF;
    static constexpr int kPortKindShift = 0;
    static constexpr int kOtpShift = 4;
    static constexpr int kEventShift = 8;
    static constexpr int kProtocolShift = 12;
    static constexpr int kDeviceTypeShift = 24;

    constexpr std::uint32_t Field(int shift, std::uint32_t mask) const { return word_ >> shift & mask; }

    std::uint32_t word_ = 0;
};

} // namespace vrdn::formats
