#pragma once
// The flash loader's image download over a message session: a file told
// apart by its kind (raw, sparse, Nucleus records), a buffer, or zeros, each
// sent in the sector loop in which the phone asks for one sector after the
// other. Made for one operation; holds no state between them.

#include <cstdint>
#include <cstdio>

#include "MessageSession.h"
#include "SectorSource.h"

namespace kestrant {

class ImageDownload {
public:
    // largestSector: the largest sector the phone may ask for (0: the default).
    ImageDownload(MessageSession &session, uint32_t largestSector);

    // The file at path as an image of kind (kKindUnknown: its header
    // decides) to address; size is only logged.
    int SendFile(const char *path, int kind, uint64_t address, uint64_t size);
    // kKindRaw, kKindWinMobile, kKindNucleus or kKindNucleusFfs from the
    // file's signature; for the Nucleus kinds the two record counts follow.
    // The file is left after what was read (at its start for raw).
    int ReadImageHeader(std::FILE *file, uint32_t &word1, uint32_t &word2, bool &wordsMissing);
    // The whole file; with kKindSparse, size bytes from where the file
    // stands, sent as kind 2.
    int SendImage(std::FILE *file, uint64_t address, uint64_t size, int flags);
    // The runs of a sparse image, each in a transfer of its own.
    int SendSparseImage(std::FILE *file, uint64_t address);
    // size bytes of buffer, or size zeros with kKindZeros (buffer unused).
    int SendBuffer(const unsigned char *buffer, uint64_t address, uint64_t size, int kind);
    // size bytes from where the file stands.
    bool GetSector(std::FILE *file, unsigned char *buffer, uint32_t size);

    // Nucleus records: from where the file stands, or, with the lengths
    // known, from behind the file's header.
    int SendNucleusImage(std::FILE *file, uint32_t nucleusCount, uint32_t winMobileCount);
    int SendNucleusRecords(std::FILE *file, uint32_t nucleusCount, uint64_t nucleusLength,
                           uint32_t winMobileCount, uint64_t winMobileLength);
    bool ReadNucleusRecords(unsigned char *buffer, uint64_t length, std::FILE *file, uint32_t count);

private:
    // The start request for length bytes (size is what the caller was given)
    // and the sector loop over source.
    int SendFileSectors(uint64_t address, uint64_t size, uint64_t length, int flags, SectorSource &source);

    MessageSession &session_;
    uint32_t largestSector_;
};

} // namespace kestrant
