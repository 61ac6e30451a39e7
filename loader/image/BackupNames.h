#pragma once
// File names of the partition stage: the per-port backup folder, the backup
// files named after partitions, and the dated read-back files.

#include <ctime>
#include <string>
#include <string_view>

namespace kestrant {

// A partition name that can only name a file inside one folder: not empty,
// no '/', '\', ".." or NUL.
bool IsSafeFileName(std::string_view name);

// "<name>_MMDD_hhmmss.bak" for the local time; when taken, ".1", ".2", ...
// is appended up to the first free name. Relative to the current directory.
std::string DatedReadBackName(const std::string &name, const std::tm &time);

// The older generation of a backup: "<backup>.old" beside it.
inline std::string OlderBackupName(const std::string &backup) { return backup + ".old"; }

// Moves the previous backup aside to its older generation (replacing the one
// there) before a new read-back takes its name, so that the previous copy
// outlives a read-back of an erased or failing phone. True when it was moved
// or there was none; false (errno set) when it could not be moved.
bool MoveBackupAside(const std::string &backup);

// Creates folder with its missing parents; the folder itself gets mode 0700
// when it is made (an existing folder keeps its mode). True when folder is a
// directory afterwards.
bool CreateBackupFolder(const std::string &folder);

} // namespace kestrant
