#pragma once
// Keys of the station's texts in the language tables. Message texts carry
// 0xF in the high half; menu and dialog captions are plain control ids.

#include <cstdint>

namespace tarrowin::text {

constexpr uint64_t Message(uint32_t low) { return (uint64_t{0xF} << 32) | low; }

// Main window, menu and configuration dialog captions.
inline constexpr uint64_t kMenuPopup = 129;
inline constexpr uint64_t kConfigurationCaption = 130;
inline constexpr uint64_t kConfigurationItem = 32773;

// Cell texts of the grid.
inline constexpr uint64_t kIdle = Message(0x10000001);
inline constexpr uint64_t kArrived = Message(0x10000002);
inline constexpr uint64_t kWorking = Message(0x10000003);
inline constexpr uint64_t kDone = Message(0x10000004);
inline constexpr uint64_t kBeyondTotal = Message(0x10000005);
inline constexpr uint64_t kOtpWritten = Message(0x10000006);

// The configuration-mode status line, around the port number.
inline constexpr uint64_t kArrivalBefore = Message(0x10000011);
inline constexpr uint64_t kArrivalAfter = Message(0x10000012);

// "Start".
inline constexpr uint64_t kNoScript = Message(0x10000021);
inline constexpr uint64_t kNoImages = Message(0x10000022);
inline constexpr uint64_t kComputingSize = Message(0x10000023);
inline constexpr uint64_t kSizeKnown = Message(0x10000025);
inline constexpr uint64_t kNoDeviceManager = Message(0x10000026);

// The info line.
inline constexpr uint64_t kImageKindLabel = Message(0x10000031);
inline constexpr uint64_t kImageSigned = Message(0x10000032);
inline constexpr uint64_t kPreloaderSigned = Message(0x10000033);
inline constexpr uint64_t kImageUnsigned = Message(0x10000034);
inline constexpr uint64_t kPostActionLabel = Message(0x1000003A);
inline constexpr uint64_t kPostNone = Message(0x1000003B);
inline constexpr uint64_t kPostReset = Message(0x1000003C);
inline constexpr uint64_t kPostAutoClose = Message(0x1000003D);
inline constexpr uint64_t kPostOther = Message(0x1000003E);

// Hover help of the configuration dialog.
inline constexpr uint64_t kHelpImagePath = Message(0x11000021);
inline constexpr uint64_t kHelpAfterDownload = Message(0x11000023);
inline constexpr uint64_t kHelpDownloadMode = Message(0x11000024);
inline constexpr uint64_t kHelpPortAssignment = Message(0x11000025);
inline constexpr uint64_t kHelpApply = Message(0x11000026);

} // namespace tarrowin::text
