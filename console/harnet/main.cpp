/*
 * Harnet is the shared mode setter given its usage line, banner title, prompt text and the legacy
 * USB download mode byte; RunModeSetter does the work.
 */
#include "ModeSetterProgram.h"
#include "legacy/SetTargetMode.h"

namespace {
constexpr vrdn::console::ModeSetterProgram kHarnet{"\nUsage:  Harnet port buadrate\n",
                                                   "USB download mode utility", "Enter USB Download... ",
                                                   legacy::kUsbDownloadMode};
} // namespace

int main(int argc, char **argv) { return vrdn::console::RunModeSetter(argc, argv, kHarnet); }
