/*
 * Numeric control ids of the main and configuration dialogs. Because the language files look up
 * captions by these numbers, each value has to stay equal to the number used in those files;
 * changing one detaches its caption.
 */
#pragma once
// Control ids of the two dialogs: the language files key captions by them.

namespace tarrowin::control {

// Main dialog.
inline constexpr unsigned kGroupTop = 1001;
inline constexpr unsigned kStart = 1004;
inline constexpr unsigned kGridFrame = 1005;
inline constexpr unsigned kImageFolder = 1006;
inline constexpr unsigned kStatusLine = 1008;
inline constexpr unsigned kAboutText = 1059;
inline constexpr unsigned kInfoLine = 1063;
inline constexpr unsigned kExit = 1078;
inline constexpr unsigned kFirstSlotEdit = 104;

// Configuration dialog.
inline constexpr unsigned kPickImageFolder = 1007;
// The group box that frames the port boxes listed in kPortBoxes.
inline constexpr unsigned kGroupPorts = 1011;
inline constexpr unsigned kGroupDownloadMode = 1044;
inline constexpr unsigned kOtpPath = 1045;
inline constexpr unsigned kOtpPathLabel = 1046;
inline constexpr unsigned kGroupSecure = 1047;
inline constexpr unsigned kHintLine = 1053;
inline constexpr unsigned kGroupImagePath = 1056;
inline constexpr unsigned kPickOtpFile = 1058;
inline constexpr unsigned kGroupAfterDownload = 1065;
// These three ids are consecutive and follow the order of ConfigurationModel's postChoice values 0
// None, 1 Reset and 2 AutoClose.
inline constexpr unsigned kPostNone = 1070;
inline constexpr unsigned kPostReset = 1071;
inline constexpr unsigned kPostAutoClose = 1072;
inline constexpr unsigned kNormalToSecure = 1074;
inline constexpr unsigned kLanguageList = 1077;
inline constexpr unsigned kGroupLanguage = 1079;
inline constexpr unsigned kApply = 1080;
inline constexpr unsigned kCancel = 1081;
inline constexpr unsigned kProfileList = 1083;
// The port boxes DIAG1 to DIAG9.
inline constexpr unsigned kPortBoxes[9] = {1013, 1015, 1019, 1021, 1023, 1025, 1027, 1029, 1031};

} // namespace tarrowin::control
