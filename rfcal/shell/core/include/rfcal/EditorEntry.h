#pragma once

namespace rfcal {

// The interactive editor, provided by the editor shell when it is built
// (CALMIRA_WITH_EDITOR); returns the program's exit status.
int RunCalmiraEditor(int argc, char **argv);

} // namespace rfcal
