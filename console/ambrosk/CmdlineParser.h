#pragma once
// Builds a partition table record from a Linux-style kernel command line
// whose "mtdparts=" part lists the partitions.

#include <cstdint>
#include <string>

#include "PartitionRecord.h"

namespace vrdn::ambrosk {

class CmdlineParser {
public:
    // A record holds at most this many partitions (the phone's rule).
    static constexpr uint32_t kMaxPartitions = 15;
    static constexpr uint32_t kMinPartitionSize = 512;

    explicit CmdlineParser(uint64_t maxFlashAddress) : maxFlashAddress_(maxFlashAddress) {}

    // Fills record from text (the record keeps the text as given, its
    // names are lower case); false when the text has no "mtdparts=", no
    // mtd-id, or a partition is refused. record is written in any case: the
    // caller keeps it only on success.
    bool Parse(const char *text, PartitionRecord &record);

    // Stores text in the record's command line: at most 1024 bytes with its
    // NUL (1024 characters or more are stored without one).
    static void StoreCmdline(const char *text, PartitionRecord &record);

    // A number as a command line writes it: "0x" and a hex digit base 16,
    // another leading "0" base 8, else 10; a K, M or G behind multiplies.
    // end gets the position behind it.
    static uint64_t ParseNumber(const char *text, const char **end);

    uint64_t RunningStart() const { return runningStart_; }
    uint64_t RunningEnd() const { return runningEnd_; }

private:
    // One partition from text; null when refused, else the position behind it.
    const char *NewPart(const char *text, PartitionRecord &record);

    uint64_t maxFlashAddress_;
    uint64_t runningStart_ = 0;
    uint64_t runningEnd_ = 0;
};

} // namespace vrdn::ambrosk
