#pragma once
// The mode word a slot's job is built from: the slot's state as the protocol
// nibble over the event's DeviceInfoWord.

#include <cstdint>

namespace tarrowin::mode {

inline constexpr uint32_t kKindMask = 0xF;
inline constexpr uint32_t kOtpShift = 4;
inline constexpr uint32_t kOtpMask = 0xF0;
inline constexpr uint32_t kEventMask = 0xF00;
inline constexpr uint32_t kNibbleShift = 12;
inline constexpr uint32_t kOtpBlank = 3;
inline constexpr uint32_t kOtpOther = 2;

constexpr uint32_t Compose(int slotState, int deviceInfoWord) {
    return (static_cast<uint32_t>(slotState) << kNibbleShift) | static_cast<uint32_t>(deviceInfoWord);
}
// The U-boot stage's word: bits 4-7 become 3 with the slot's OTP flag, else 2.
constexpr uint32_t ForUBoot(uint32_t word, bool otp) {
    return (word & ~kOtpMask) | ((otp ? kOtpBlank : kOtpOther) << kOtpShift);
}
constexpr int Kind(uint32_t word) { return static_cast<int>(word & kKindMask); }
constexpr bool OtpBlank(uint32_t word) { return ((word & kOtpMask) >> kOtpShift) == kOtpBlank; }

} // namespace tarrowin::mode
