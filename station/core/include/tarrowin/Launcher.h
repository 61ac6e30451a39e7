#pragma once
// Starts the station again under its second name once this process is done.

#include <string>

namespace tarrowin {

inline constexpr const char *kRestartProgram = "ostmark";

class ILauncher {
public:
    virtual ~ILauncher() = default;
    // Starts the program at its absolute path, without arguments or shell.
    virtual bool Start(const std::string &program) = 0;
};

class ProgramLauncher : public ILauncher {
public:
    bool Start(const std::string &program) override;
};

} // namespace tarrowin
