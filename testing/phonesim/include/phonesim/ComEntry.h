#pragma once
// A simulated phone's entry in a COM folder: the link COMn -> its tty and the
// one-line description COMn.desc beside it.

#include <filesystem>
#include <string>

namespace vrdn::phonesim {

// The description a simulated phone's entry carries: the one the port
// library looks for.
inline constexpr const char *kPhoneComDescription = "Veradyne USB to Serial";

// Publishes COMn in comDir as a link to tty, description first, each by a
// rename, so a watcher never sees a half-made port. An empty description
// removes COMn.desc. Returns the entry's path, or empty on failure.
std::filesystem::path PublishComEntry(const std::filesystem::path &comDir, int number, const std::string &tty,
                                      const std::string &description);
// Removes the entry and its description; an empty path does nothing.
void RemoveComEntry(const std::filesystem::path &entry);

} // namespace vrdn::phonesim
