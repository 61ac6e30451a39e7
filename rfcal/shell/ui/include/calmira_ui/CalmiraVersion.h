#pragma once

namespace rfcal::ui {

// What the About box shows; the version table of the program carries the
// same numbers.
inline constexpr const char *kAboutCaption = "About Calmira";
inline constexpr const char *kAboutText =
    "Calmira v6.2.2\nTo Read, display and convert RF cal data.\n\n"
    "Unofficial develpment tool only, not for distribution outside company";
inline constexpr const char *kAboutNotice = "Version 6.2.2.0";
inline constexpr const char *kAboutMenuText = "&About Calmira...";
inline constexpr int kIdmAboutBox = 0x0010;

} // namespace rfcal::ui
