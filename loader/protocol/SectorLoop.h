#pragma once
// The exchange of one image transfer after its start request: the phone asks
// for one sector after the other (FP_ImageOK with the size and the sum of the
// last one) until it reports FP_Finished.

#include <cstdint>

#include "MessageSession.h"
#include "SectorSource.h"

namespace kestrant {

class SectorLoop {
public:
    SectorLoop(MessageSession &session, uint32_t largestSector)
        : session_(session), largestSector_(largestSector) {}

    // prefix starts the loop's log lines ("Updater: ", "DownloadBuffer: ").
    int Run(const char *prefix, SectorSource &source);

private:
    MessageSession &session_;
    uint32_t largestSector_;
};

} // namespace kestrant
