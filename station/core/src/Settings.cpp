/*
 * Reads the settings file in the application folder through ProfileWriter and applies it to the
 * station. The image base folder, AP image, each slot's port, post-download action, OTP options
 * and language go into the station. The log level and image folder are returned.
 */
#include "tarrowin/Settings.h"

#include <algorithm>

#include "kestrant/ProfileWriter.h"
#include "tarrowin/Station.h"

namespace tarrowin {

std::string SettingsPath() { return ImageInfo::sAppPath + "/" + settings::kFileName; }

// Slot 0 reads section "DIAG1".
std::string SlotSection(int slotIndex) { return "DIAG" + std::to_string(slotIndex + 1); }

std::string SlashPath(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

std::string DefaultRoot() { return ImageInfo::sAppPath; }

StartupSettings LoadSettings(Station &station) {
    using namespace settings;
    const std::string file = SettingsPath();
    const std::string app = ImageInfo::sAppPath;
    StartupSettings loaded;

    const std::string path = SlashPath(ProfileWriter::ReadString(kImage, kPath, DefaultRoot(), file));
    // A stored path starting with '/' is used as it is; any other is taken relative to the
    // application folder.
    ImageInfo::sBaseFolder = !path.empty() && path[0] == '/' ? path : app + "/" + path;

    ImageInfo &images = station.Images();
    images.SetApImage(app + "/" + SlashPath(ProfileWriter::ReadString(kImage, kAp, DefaultRoot(), file)));
    for (int slot = 0; slot < Station::kSlotCount; ++slot) {
        station.SlotAt(slot).Configure(ProfileWriter::ReadInteger(SlotSection(slot), kPort, 0, file));
    }
    // The port kind is cleared, so the next job takes it from its slot's mode word.
    station.Jobs().ForgetPortKind();
    images.SetPostAction(ProfileWriter::ReadString(kDefault, kPostDownload, "", file));
    loaded.logLevel = ProfileWriter::ReadInteger(kLogger, kLevel, 0, file);
    loaded.imageFolder = ImageInfo::sBaseFolder;
    images.DoOTP(ProfileWriter::ReadBoolean(kOtp, kNormal2Secure, false, file));
    images.SetOTPImage(ProfileWriter::ReadString(kOtp, kOtpPath, "", file));
    images.SetLanguage(ProfileWriter::ReadString(kDefault, kLanguage, kDefaultLanguage, file));
    return loaded;
}

} // namespace tarrowin
