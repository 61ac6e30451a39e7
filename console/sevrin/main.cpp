/*
 * Sevrin's entry runs the shared mode setter with its usage, banner title, action text and the
 * calibration mode byte.
 */
#include "ModeSetterProgram.h"
#include "legacy/SetTargetMode.h"

namespace {
constexpr vrdn::console::ModeSetterProgram kSevrin{"\nUsage:  Sevrin port buadrate\n",
                                                   "calibration mode utility", "Enter CAL Mode... ",
                                                   legacy::kCalibrationMode};
} // namespace

int main(int argc, char **argv) { return vrdn::console::RunModeSetter(argc, argv, kSevrin); }
