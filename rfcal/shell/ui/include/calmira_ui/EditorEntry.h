#pragma once

namespace rfcal {

// The interactive editor: the main dialog, run modally until the user quits;
// returns the program's exit status.
int RunCalmiraEditor(int argc, char **argv);

} // namespace rfcal
