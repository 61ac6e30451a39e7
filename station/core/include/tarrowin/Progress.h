#pragma once
// The progress handler registered on every loader: bytes sent become the
// slot's percentage of the total image size.

namespace tarrowin {

class StationState;

inline constexpr int kBeyondTotalPercent = 120;

void UpdateProgress(StationState &station, int port, unsigned bytes);
// UpdateProgressEventHandler, on the process's station.
void UpdateProgress(int port, unsigned bytes);

} // namespace tarrowin
