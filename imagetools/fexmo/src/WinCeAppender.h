#pragma once
#include "RunState.h"

#include <cstdint>
#include <string>

namespace vrdn::fexmo {

// "-w": appends the records of a WinCE bin file behind everything a RAW
// NUCLEUS file holds, each rebased from the WinCE image's address space to
// the flash, and rewrites the NUCLEUS file's header with the new count.
class WinCeAppender {
public:
    explicit WinCeAppender(RunState &run) : run_(run) {}

    int AppendWinCeToNucleusBin(const std::wstring &winCePath, const std::wstring &nucleusPath,
                                std::uint32_t flashStart);

    // a' = B + (a - S) - D * ((a - S) / L) in 32-bit arithmetic: the extra
    // bytes of the records before this one take no flash.
    static std::uint32_t Rebase(std::uint32_t address, std::uint32_t imageStart, std::uint32_t flashStart,
                                std::uint32_t excess, std::uint32_t length);

private:
    RunState &run_;
};

} // namespace vrdn::fexmo
