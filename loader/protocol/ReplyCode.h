#pragma once
// The phone's one-byte answers that the boot ROM (version 1) and the flash
// loader share.

#include <cstdint>

namespace kestrant {

enum ReplyCode : uint8_t {
    FP_ImageOK = 0x26,
    FP_SectorOK = 0x27,
    FP_Failed = 0x28,
    FP_Finished = 0x29,
    FP_Resend = 0x2A,
    FP_AddrWrong = 0x2B,
    FP_ImageTooLarge = 0x2C,
};

} // namespace kestrant
