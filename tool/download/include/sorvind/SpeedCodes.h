#pragma once
// The speed codes a port record carries and the phone is sent in the speed
// negotiation, with the texts and PC-side rates they stand for.

#include <cstdint>

namespace sorvind {

constexpr uint8_t kSpeed115k = 0x88;
constexpr uint8_t kSpeed230k = 0x89;
constexpr uint8_t kSpeed460k = 0x8A;
constexpr uint8_t kSpeed921k = 0x8B;
constexpr uint8_t kSpeed3m = 0x8D; // opens at 1200 baud
constexpr uint8_t kSpeed812k = 0x93;

// The text's code; 0 unless the text is exactly one of the table's.
uint8_t TOOL_StrToComportBaudRate(const char *text);
// PC-side rate of a code; 0 for a code without one.
uint32_t SpeedCodeToBaud(uint8_t code);
// Code of one of the five known rates (1200 is not one); else 0.
uint8_t BaudToSpeedCode(uint32_t baudRate);

// 0x88..0x8B, 0x8D, 0x93: the image downloads and the flash driver.
bool IsDownloadSpeedCode(uint8_t code);
// The same without 0x8D: downloads that negotiate or pin 115200.
bool IsNegotiableSpeedCode(uint8_t code);

} // namespace sorvind
