/*
 * Starts a program through the platform layer, passing its own path as the first argument.
 */
#include "tarrowin/Launcher.h"

#include "vrdn/platform/process.h"

namespace tarrowin {

bool ProgramLauncher::Start(const std::string &program) {
    return vrdn::platform::StartProgram(program, {program});
}

} // namespace tarrowin
