#pragma once
// Nucleus bin and Nucleus FFS files: whole records in batches the phone asks
// for, a pass for the Nucleus records and one for the WinMobile records. The
// transfer carries its own read position in the file.

#include <cstdint>
#include <cstdio>

#include "MessageSession.h"

namespace kestrant {

class NucleusRecords {
public:
    // Records are read from position on.
    NucleusRecords(MessageSession &session, uint32_t largestSector, std::FILE *file, uint64_t position)
        : session_(session), log_(session.Log()), largestSector_(largestSector), file_(file),
          position_(position) {}

    // Every record of a group is taken to be as long as the group's first;
    // the file's header holds the two counts.
    int Download(uint32_t nucleusCount, uint32_t winMobileCount);
    // Both passes with the record lengths known.
    int DownloadRecords(uint32_t nucleusCount, uint64_t nucleusLength, uint32_t winMobileCount,
                        uint64_t winMobileLength);
    // count records of length bytes each into buffer, from the read position on.
    bool ReadRecords(unsigned char *buffer, uint64_t length, uint32_t count);

private:
    MessageSession &session_;
    const ProtocolLog &log_;
    uint32_t largestSector_;
    std::FILE *file_;
    uint64_t position_;
};

} // namespace kestrant
