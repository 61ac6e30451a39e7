#pragma once
// The main thread of Sendrill: reads the time-out, starts the window thread,
// waits for its done event and gives the exit code (0: a phone is
// connected; 1: every other case).

#include "DetectorSetup.h"

namespace vrdn::sendrill {

int DetectorMain(int argc, char **argv, const DetectorSetup &setup);

} // namespace vrdn::sendrill
