#pragma once
// The mode word a flashing job is built from: the port library's device word
// (DeviceInfoWord.h: port kind, OTP state, event, device type) with the
// slot's state put into bits 12 to 15, where it names the protocol of the
// stage to run.

#include <cstdint>

#include "vrdn/formats/DeviceInfoWord.h"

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
    static constexpr ModeWord Compose(std::uint32_t slotState, DeviceInfoWord deviceWord) {
        return Compose(slotState, deviceWord.Value());
    }

    constexpr std::uint32_t Value() const { return word_; }
    // The device word's fields of this word (the protocol nibble left out).
    constexpr DeviceInfoWord Device() const {
        return DeviceInfoWord(word_ & ~(kNibbleMask << kProtocolShift));
    }

    constexpr std::uint32_t PortKind() const { return Device().PortKind(); }
    constexpr std::uint32_t OtpState() const { return Device().OtpState(); }
    constexpr std::uint32_t Event() const { return Device().Event(); }
    constexpr std::uint32_t ProtocolNibble() const { return word_ >> kProtocolShift & kNibbleMask; }
    constexpr std::uint32_t DeviceType() const { return Device().DeviceType(); }

    constexpr bool OtpBlank() const { return OtpState() == DeviceInfoWord::kOtpBlank; }

    // The same word with the OTP state replaced: 3 when `otp`, else 2 (the
    // U-boot stage's word).
    constexpr ModeWord WithOtp(bool otp) const {
        return Compose(ProtocolNibble(),
                       Device().WithOtpState(otp ? DeviceInfoWord::kOtpBlank : DeviceInfoWord::kOtpOther));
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
            steps.loadOtpImages = otpImages && (kind == DeviceInfoWord::kPortKindCom ||
                                                kind == DeviceInfoWord::kPortKindWinUsb);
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
    static constexpr int kProtocolShift = 12;

    std::uint32_t word_ = 0;
};

} // namespace vrdn::formats
