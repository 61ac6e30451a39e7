#pragma once
// "PortSettings.ini" in the program folder: its path, its keys and the
// reading at start-up.

#include <string>

namespace tarrowin {

class Station;

namespace settings {
inline constexpr const char *kFileName = "PortSettings.ini";
inline constexpr const char *kImage = "Image";
inline constexpr const char *kPath = "PATH";
inline constexpr const char *kAp = "AP";
inline constexpr const char *kDefault = "Default";
inline constexpr const char *kPostDownload = "PostDownload";
inline constexpr const char *kLanguage = "language";
inline constexpr const char *kDefaultLanguage = "default";
inline constexpr const char *kOtp = "OTP";
inline constexpr const char *kNormal2Secure = "Normal2Secure";
inline constexpr const char *kOtpPath = "OTP_path";
inline constexpr const char *kLogger = "Logger";
inline constexpr const char *kLevel = "Level";
inline constexpr const char *kPort = "PORT";
} // namespace settings

// ImageInfo::sAppPath + "/PortSettings.ini".
std::string SettingsPath();
// "DIAG1" to "DIAG9".
std::string SlotSection(int slotIndex);
// Stored values may hold '\' for '/'.
std::string SlashPath(std::string text);
// The stand-in of the drive root "C:\": the program folder.
std::string DefaultRoot();

struct StartupSettings {
    int logLevel = 0;
    std::string imageFolder; // what the image folder box shows
};

// Fills the image set, the image folder, the slots' port numbers and the port
// kind (0) from the settings file; returns what the dialog takes.
StartupSettings LoadSettings(Station &station);

} // namespace tarrowin
